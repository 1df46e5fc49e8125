#!/usr/bin/env bash
# Installs the Debian packages Tolvane builds, tests and runs with. Does nothing
# when they are all present; otherwise needs root (or sudo) and the network to
# Debian's package archive.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsqlite3-dev zlib1g-dev libcurl4-openssl-dev libssl-dev libplist-dev uuid-dev
  libgtest-dev libbenchmark-dev libcpp-httplib-dev rapidjson-dev nlohmann-json3-dev
  qt6-base-dev qt6-tools-dev qt6-l10n-tools fonts-wqy-microhei fonts-noto-color-emoji xvfb xauth tzdata
  clang libclang-rt-14-dev
  desktop-file-utils appstream man-db groff-base bash-completion
  syncthing
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null; then sudo="sudo"; else
    echo "install-deps: these packages are missing and I am not root: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
