#!/usr/bin/env bash
# Installs what building, testing and running Sorvan needs on Debian 12, then
# proves it: a probe project asks CMake for every package the build asks for
# (cmake/Dependencies.cmake, the list the build itself reads) and the programs
# and Qt plugins the tests and the program use are looked for. Whatever is
# still missing is named and the script fails.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake g++ make pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-svg-dev
  libqt6opengl6-dev libgl-dev
  qt6-qpa-plugins qt6-translations-l10n
  qcoro-qt6-dev
  libsqlite3-dev sqlite3
  libpq-dev postgresql-15 qtkeychain-qt6-dev
  libxlsxwriter-dev libminizip-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libzint-dev libcups2-dev
  poppler-utils fontconfig zbar-tools
  fonts-noto-color-emoji
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
  fi
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The proof.
problems=()

probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
if ! cmake -S tools/dependency-probe -B "$probe_dir" >"$probe_dir/log" 2>&1; then
  problems+=("$(sed -n '/Not found (Debian package in brackets):/,/^$/p' "$probe_dir/log" | sed 's/^CMake Error.*//')")
  grep -q 'Not found (Debian package' "$probe_dir/log" || problems+=("$(tail -n 20 "$probe_dir/log")")
fi

# Programs the tests run: what (Debian package).
for tool in "/usr/lib/postgresql/15/bin/initdb postgresql-15" "/usr/lib/postgresql/15/bin/pg_ctl postgresql-15" "pdftotext poppler-utils" "pdffonts poppler-utils" "fc-list fontconfig" "sqlite3 sqlite3" "zbarimg zbar-tools"; do
  set -- $tool
  command -v "$1" >/dev/null 2>&1 || problems+=("program $1 ($2)")
done

# Qt platform plugins: offscreen for the tests, xcb for a real display.
qt_plugins=$(pkg-config --variable=libdir Qt6Core 2>/dev/null || echo /usr/lib/x86_64-linux-gnu)/qt6/plugins/platforms
for plugin in libqoffscreen.so libqxcb.so; do
  [ -e "$qt_plugins/$plugin" ] || problems+=("Qt platform plugin $plugin (qt6-qpa-plugins)")
done

# The dashboard's greeting ends with an emoji, drawn from the system's fonts.
fc-list 2>/dev/null | grep -qi "Noto Color Emoji" || problems+=("the emoji font Noto Color Emoji (fonts-noto-color-emoji)")

# Qt's own dialogs speak Arabic through Qt's translations.
qt_translations=/usr/share/qt6/translations
[ -e "$qt_translations/qtbase_ar.qm" ] || problems+=("Qt's Arabic translation qtbase_ar.qm (qt6-translations-l10n)")

if [ ${#problems[@]} -gt 0 ]; then
  echo "setup-debian.sh: these are still missing after installing:" >&2
  printf '%s\n' "${problems[@]}" >&2
  exit 1
fi
echo "setup-debian.sh: everything the build, the tests and the program need is installed."
