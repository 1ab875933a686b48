# Sourced by ./run, ./test and the other entry scripts: installs the Debian
# packages a step needs when they are missing, and nothing else.

# The source package's Build-Depends (debian/control), g++, and qt6-wayland:
# the Wayland platform plugin, which Qt loads at run time.
QZV_PKGS_LINUX=(
  cmake g++ libdbus-1-dev libfontconfig-dev libgtest-dev libsystemd-dev libwayland-dev
  libxcb1-dev libxkbcommon-dev libxkbcommon-x11-dev ninja-build pkgconf qt6-base-dev qt6-wayland
)
# googletest: its sources, which the Windows build compiles (cmake/Tests.cmake).
QZV_PKGS_WIN32=(
  binutils-mingw-w64-i686 g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
  fonts-wine googletest wine wine32:i386
)
# orca: the screen reader of tests/install/screen-reader; xclip fills the
# clipboard for a paste; qt6-translations-l10n has Qt's German texts.
# qt6-gtk-platformtheme brings GNOME's font to Qt, xrdb (x11-xserver-utils)
# sets Xft.dpi, openbox is the window manager of the small-screen test.
# xsettingsd serves XSETTINGS to a test's X server; xdg-desktop-portal and its
# GTK backend serve the desktop's settings on a test's session bus, where
# gsettings (libglib2.0-bin) changes them. xauth writes the cookies of the
# hostile start-up's X servers. x11-xkb-utils (setxkbmap, xkbcomp) sets and
# reads a test's keyboard layout, libxtst6 presses a physical key, and
# xkb-data has the layouts.
QZV_PKGS_GUI_TEST=(
  appstream at-spi2-core dbus desktop-file-utils dpkg-dev imagemagick libglib2.0-bin libxtst6
  locales openbox orca python3-pyatspi qt6-gtk-platformtheme qt6-translations-l10n weston
  x11-utils x11-xkb-utils x11-xserver-utils xauth xclip xdg-desktop-portal
  xdg-desktop-portal-gtk xdotool xkb-data xsettingsd xvfb
)
# dpkg-buildpackage (dpkg-dev) and dh (debhelper) build the source package
# and the .deb (scripts/build-deb); dpkg-buildpackage refuses to build
# without build-essential.
QZV_PKGS_PACKAGE=(
  build-essential debhelper dpkg-dev
)
# scripts/autopkgtest: the source package's tests on the installed .deb.
QZV_PKGS_AUTOPKGTEST=(
  autopkgtest
)
# What ./test checks the packages and the metainfo with, as a distribution would.
QZV_PKGS_RELEASE_CHECK=(
  appstream-util lintian
)
# scripts/debian-chroot and scripts/build-deb-in-chroot: the chroots, and lo
# up in their network namespaces.
QZV_PKGS_CHROOT=(
  iproute2 mmdebstrap
)
# Only QZV417/resources/render-icon needs these; its outputs are committed.
QZV_PKGS_ICON=(
  icoutils librsvg2-bin
)
# The fuzzer (clang's libFuzzer), hardening-check (devscripts), and clang-tidy
# and clangd on the sources (scripts/clang-tidy-check, scripts/clangd-check);
# clang-format checks their layout. The distribution's clang, whichever
# version that is (clang++ is 14 on Debian 12, 19 on Debian 13), and the
# runtime of the same version.
QZV_PKGS_ROBUSTNESS=(
  clang clang-format clang-tidy clangd devscripts libclang-rt-dev
)
# tcl-dev: trixie's tk8.6.pc requires the unversioned tcl.pc, which only it
# holds.
QZV_PKGS_BENCH=(
  at-spi2-core dbus libbenchmark-dev libfltk1.3-dev libgtk-3-dev libx11-dev libxdamage-dev
  libxft-dev libxtst-dev linux-perf pkg-config python3-matplotlib tcl-dev tk8.6-dev valgrind xvfb
)

qzv_missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q ' installed$' ||
      printf '%s\n' "$p"
  done
}

# qzv_need_packages PKG...: install what is missing, as root or through sudo;
# where neither is possible, print the exact command and stop.
qzv_need_packages() {
  local missing
  mapfile -t missing < <(qzv_missing_packages "$@")
  ((${#missing[@]})) || return 0
  local sudo=()
  if ((EUID != 0)); then
    if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
      sudo=(sudo)
    else
      local arch=""
      [[ " ${missing[*]}" == *":i386"* ]] && arch="dpkg --add-architecture i386 && "
      echo "Missing packages: ${missing[*]}" >&2
      echo "Run as root: ${arch}apt-get update && apt-get install -y ${missing[*]}" >&2
      exit 1
    fi
  fi
  echo "Installing: ${missing[*]}" >&2
  if [[ " ${missing[*]}" == *":i386"* ]] &&
    ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
  fi
  # Another install running at the same time holds dpkg's lock; wait for it.
  local wait=(-o DPkg::Lock::Timeout=600)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${wait[@]}" update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get "${wait[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# qzv_need_test_packages: what ./test needs, all of it; the bench's too,
# whose short run on the packages is one of the tests.
qzv_need_test_packages() {
  qzv_need_packages "${QZV_PKGS_LINUX[@]}" "${QZV_PKGS_WIN32[@]}" "${QZV_PKGS_GUI_TEST[@]}" \
    "${QZV_PKGS_ROBUSTNESS[@]}" "${QZV_PKGS_RELEASE_CHECK[@]}" "${QZV_PKGS_PACKAGE[@]}" \
    "${QZV_PKGS_BENCH[@]}"
}
