#!/usr/bin/env bash
# scripts/apt.sh on fixtures of a Debian 12, a Debian 13 and an unstable host's files: the host's
# release, the package sources it hands mmdebstrap for a fresh 12, 13 and unstable system, and the
# apt settings it passes on, with the files that a package installed and those that run a command
# left out. Each fixture holds the files of a host that apt.sh reads: its os-release, apt's
# configuration, sources and lists, and dpkg's database, which apt and dpkg read there where
# APT_CONFIG and DPKG_ADMINDIR point, as they read the host's own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/helpers.sh"
source "$root/scripts/apt.sh"
open_session_folder
arch=$(dpkg --print-architecture)

# A host in $work/$1 whose os-release names the code name $2 (empty: none). Its package sources
# are the file $3 (sources.list, or a deb822 file under sources.list.d) read from standard input;
# apt lists a source's indexes once they are downloaded, so each archive, suite and component in
# the remaining arguments ("URI SUITE COMPONENT") gets an empty Packages file in the lists.
make_host() {
  local host=$work/$1 codename=$2 sources=$3 entry uri suite component
  shift 3
  mkdir -p "$host/apt/apt.conf.d" "$host/apt/sources.list.d" "$host/apt/preferences.d" \
    "$host/lists/partial" "$host/state" "$host/cache" "$host/dpkg/info" "$host/dpkg/updates"
  cat >"$host/apt.conf" <<EOF
Dir::Etc "$host/apt/";
Dir::State "$host/state/";
Dir::State::lists "$host/lists/";
Dir::State::status "$host/dpkg/status";
Dir::Cache "$host/cache/";
EOF
  : >"$host/dpkg/status"
  printf 'ID=debian\n%s\n' "${codename:+VERSION_CODENAME=$codename}" >"$host/os-release"
  cat >"$host/apt/$sources"
  for entry in "$@"; do
    read -r uri suite component <<<"$entry"
    uri=${uri#http://}
    : >"$host/lists/${uri//\//_}_dists_${suite}_${component}_binary-${arch}_Packages"
  done
}

# Runs "$@" with host $1's files in place of this machine's.
on_host() {
  local host=$work/$1
  shift
  (
    export APT_CONFIG=$host/apt.conf DPKG_ADMINDIR=$host/dpkg
    host_os_release=$host/os-release
    "$@"
  )
}

# Fails the case $1 unless "$2..." on host $host writes exactly $expected.
expect() {
  local got
  got=$(on_host "$host" "${@:2}") || fail "$1: status $?"
  [[ "$got" == "$expected" ]] || fail "$1: wrote
$got
not
$expected"
  echo "apt.sh, $1: $(paste -sd';' <<<"$got" | sed 's/;/; /g')"
}

# Debian 12, with deb822 sources: two components, the updates and the security archive.
make_host bookworm bookworm sources.list.d/debian.sources \
  "http://mirror.example/debian bookworm main" "http://mirror.example/debian bookworm contrib" \
  "http://mirror.example/debian bookworm-updates main" \
  "http://mirror.example/debian bookworm-updates contrib" \
  "http://security.example/debian-security bookworm-security main" \
  "http://security.example/debian-security bookworm-security contrib" <<'EOF'
Types: deb
URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main contrib

Types: deb
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main contrib
EOF
# Debian 13, with one-line sources, a source package archive and another project's archive.
make_host trixie trixie sources.list \
  "http://mirror.example/debian trixie main" \
  "http://mirror.example/debian trixie non-free-firmware" \
  "http://mirror.example/debian trixie-updates main" \
  "http://security.example/debian-security trixie-security main" \
  "http://other.example/apt stable main" <<'EOF'
deb http://mirror.example/debian trixie main non-free-firmware
deb-src http://mirror.example/debian trixie main
deb http://mirror.example/debian trixie-updates main
deb http://security.example/debian-security trixie-security main
deb http://other.example/apt stable main
EOF
# Unstable, whose os-release names the next release, taking experimental's packages besides.
make_host unstable forky sources.list \
  "http://mirror.example/debian sid main" "http://mirror.example/debian experimental main" <<'EOF'
deb http://mirror.example/debian sid main
deb http://mirror.example/debian experimental main
EOF

m=http://mirror.example/debian/ s=http://security.example/debian-security/
for host in bookworm trixie unstable; do
  case $host in
    bookworm) own=bookworm components="contrib main" updates="contrib main" security="contrib main" ;;
    trixie) own=trixie components="main non-free-firmware" updates=main security=main ;;
    unstable) own=sid ;;
  esac
  expected=$own
  expect "$host host's release" host_release
  for release in bookworm trixie sid; do
    if [[ $host == unstable ]]; then
      # Unstable has no -updates or -security suites to take the archives' names from.
      expected="deb $m $release main"
    elif [[ $release == sid ]]; then
      # Nor has a new unstable system: the host's release alone, with its name put in.
      expected="deb $m sid $components"
    else
      expected="deb $m $release $components
deb $m $release-updates $updates
deb $s $release-security $security"
    fi
    expect "$host host's sources for $release" host_apt_sources "$release"
  done
done

# The apt settings of the Debian 13 host: a proxy and a snapshot's expired Release files pass; a
# file that a package installed, and every kind of command, in the case apt accepts, stay out.
settings=$work/trixie/apt
cat >"$work/trixie/dpkg/status" <<'EOF'
Package: debconf
Status: install ok installed
Maintainer: Debconf Developers <debconf-devel@lists.alioth.debian.org>
Architecture: all
Version: 1.5.91
Description: Debian configuration management system

EOF
printf '%s\n' "$settings" "$settings/apt.conf.d" "$settings/apt.conf.d/70debconf" \
  >"$work/trixie/dpkg/info/debconf.list"
echo 'Acquire::Retries "3";' >"$settings/apt.conf"
echo 'Acquire::http::Proxy "http://proxy.example:3142";' >"$settings/apt.conf.d/01proxy"
echo 'Acquire::Check-Valid-Until "false";' >"$settings/apt.conf.d/10snapshot"
echo 'DPkg::Pre-Invoke { "echo ran >&2"; };' >"$settings/apt.conf.d/20hook"
echo 'dpkg::post-invoke { "echo ran >&2"; };' >"$settings/apt.conf.d/21hook-lower-case"
echo 'APT::Update::Post-Invoke-Success { "echo ran >&2"; };' >"$settings/apt.conf.d/22update-hook"
echo 'DPkg::Pre-Install-Pkgs { "/usr/bin/apt-listchanges --apt"; };' \
  >"$settings/apt.conf.d/23listchanges"
echo 'Acquire::http::Proxy-Auto-Detect "/usr/bin/auto-apt-proxy";' >"$settings/apt.conf.d/24detect"
echo 'Acquire::Languages "none";' >"$settings/apt.conf.d/70debconf"
mkdir "$settings/apt.conf.d/30folder"
host=trixie expected="--aptopt=$settings/apt.conf
--aptopt=$settings/apt.conf.d/01proxy
--aptopt=$settings/apt.conf.d/10snapshot"
expect "the Debian 13 host's settings" host_apt_settings
