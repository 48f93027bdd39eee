# Debian packages the build and the tests need; sourced by the scripts. The
# last line: the Debian package's dependencies (dpkg-shlibdeps) and the
# desktop road's test (entry check, file types, opening, a window manager)
# and the package check.
TNV_PACKAGES=(cmake ninja-build g++ pkg-config ccache qt6-base-dev libqt6opengl6-dev
  qt6-base-dev-tools qt6-svg-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libglx-mesa0 zlib1g-dev
  libjpeg62-turbo-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
  fonts-dejavu-core fonts-liberation2 qt6-translations-l10n poppler-utils clang libclang-rt-14-dev
  dpkg-dev desktop-file-utils shared-mime-info libglib2.0-bin xdg-utils libfile-mimeinfo-perl openbox
  xdotool lintian)

tnv_install_missing() {
  local missing=() p
  for p in "${TNV_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" = 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
