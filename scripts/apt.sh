# shellcheck shell=bash
# The host's package sources and apt settings, for making a fresh Debian system of a given release
# with mmdebstrap that reaches the packages as the host does (scripts/fresh-check, the
# autopkgtest's throwaway system): the host's own suite, its sources with another release's name
# put in, and its apt settings as mmdebstrap options. They read the host's files where apt and dpkg
# find them (APT_CONFIG and DPKG_ADMINDIR move those), and its os-release at $host_os_release.

host_os_release=${host_os_release:-/etc/os-release}

# The suite of the host's own release, as its package sources name it: its code name (bookworm,
# trixie), or sid (or unstable) on unstable, whose os-release names the next release instead, and
# which may take experimental's packages besides.
host_release() {
  local own suites
  # shellcheck source=/dev/null  # the host's
  own=$(. "$host_os_release" && echo "${VERSION_CODENAME:-}")
  # shellcheck disable=SC2016  # apt's own $(FIELD) placeholders
  suites=$(apt-get indextargets --format '$(RELEASE)' 'Created-By: Packages' | sort -u)
  if [[ -n "$own" ]] && grep -qx -- "$own" <<<"$suites"; then
    echo "$own"
  elif grep -qxE 'sid|unstable' <<<"$suites"; then
    grep -xE -m 1 'sid|unstable' <<<"$suites"
  else
    grep -v -m 1 -- - <<<"$suites"
  fi
}

# The host's package sources for Debian release $1 (a code name: bookworm, trixie, sid), as
# one-line apt entries: each archive the host uses for its own release, with that release's name
# put in, its -updates and -security suites too except for unstable, which has neither. So a new
# system reaches the packages through the same mirror or proxy as the host.
host_apt_sources() {
  local release=$1 own uri suite component
  own=$(host_release)
  # shellcheck disable=SC2016  # apt's own $(FIELD) placeholders
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' |
    sort -u | while read -r uri suite component; do
      case $suite in
        "$own") echo "$uri $release $component" ;;
        "$own"-*) [[ $release == sid || $release == unstable ]] ||
          echo "$uri $release-${suite#"$own"-} $component" ;;
      esac
    done | awk '{ entry = $1 " " $2; if (!(entry in parts)) order[n++] = entry; parts[entry] = parts[entry] " " $3 }
      END { for (i = 0; i < n; i++) print "deb " order[i] parts[order[i]] }'
}

# mmdebstrap's options that give a new system the host's own apt settings (a proxy, whether a
# snapshot's Release file may be past its date, ...): each apt.conf file that no package installed
# and that runs no command. A package's files belong to the new system's own packages, and a
# command would run on this machine, where mmdebstrap runs apt: a hook (the ...-Invoke lists,
# Pre-Install-Pkgs) or the program that finds a proxy (Proxy-Auto-Detect), in any case, as apt
# reads its option names.
host_apt_settings() {
  local main parts file
  eval "$(apt-config shell main Dir::Etc::main/f parts Dir::Etc::parts/d)"
  for file in "$main" "${parts%/}"/*; do
    [[ -f "$file" ]] && ! dpkg-query -S "$file" >/dev/null 2>&1 &&
      ! grep -qiE 'invoke|pre-install-pkgs|proxy-auto-detect' "$file" && echo "--aptopt=$file"
  done
  return 0
}
