# Debian source packages for the cross builds (Windows, web), sourced by their
# scripts. The caller sets `out` (its build folder), `sources` (where sources
# are unpacked), `leg` (its name in messages) and a `say` function.
#
# When the machine's own apt sources have no deb-src entry, one is written into
# a source list of the build folder's own ($out/apt), with its own index
# folder, and only the source downloads use it: nothing under /etc changes.

archive_of_release() {
  local codename=$1
  local files=(/etc/apt/sources.list.d/*.sources)
  [ -e "${files[0]}" ] && awk -v codename="$codename" '
    function flush() {
      if (!found && enabled != "no" && (" " types " ") ~ / deb / && (" " suites " ") ~ (" " codename " ") && uris != "") {
        split(uris, first, " ")
        print first[1] "|" signed
        found = 1
      }
      types = uris = suites = signed = enabled = ""
    }
    FNR == 1 { flush() }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { flush(); next }
    {
      field = tolower($1); value = $0; sub(/^[^:]*:[ \t]*/, "", value)
      if (field == "types:") types = value
      else if (field == "uris:") uris = value
      else if (field == "suites:") suites = value
      else if (field == "signed-by:") signed = value
      else if (field == "enabled:") enabled = tolower(value)
    }
    END { flush() }' "${files[@]}" | head -n 1 && return
  # One-line form: deb [options] URI suite components...
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    sed -e 's/#.*//' -e 's/\[[^]]*\]//' | awk -v codename="$codename" '$1 == "deb" && $3 == codename { print $2 "|"; exit }'
}

apt_source_options=()
ensure_source_entry() {
  if apt-get source --print-uris -qq lzo2 >/dev/null 2>&1; then return; fi
  local codename entry uri signed list=$out/apt/sources.list.d/keldor-deb-src.sources
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  apt_source_options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$out/apt/sources.list.d"
    -o "Dir::State::Lists=$out/apt/lists" -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=")
  # Written and indexed once; later runs reuse the index.
  [ -f "$list" ] && [ -n "$(ls "$out/apt/lists" 2>/dev/null | grep -v partial)" ] && return
  entry=$(archive_of_release "$codename")
  uri=${entry%%|*}
  signed=${entry#*|}
  if [ -z "$uri" ]; then
    echo "$leg: no Debian archive for '$codename' found in /etc/apt" >&2
    exit 1
  fi
  say "adding deb-src for $codename to $list"
  mkdir -p "$out/apt/sources.list.d" "$out/apt/lists/partial"
  {
    echo "Types: deb-src"
    echo "URIs: $uri"
    echo "Suites: $codename"
    echo "Components: main"
    [ -n "$signed" ] && echo "Signed-By: $signed"
  } >"$list"
  apt-get "${apt_source_options[@]}" update -qq
}

# Unpacks Debian's source package into $sources and prints its folder.
debian_source() {
  local package=$1 folder
  mkdir -p "$sources"
  folder=$(find "$sources" -maxdepth 1 -type d -name "$package-*" | head -n 1)
  if [ -z "$folder" ]; then
    (cd "$sources" && apt-get "${apt_source_options[@]}" source -qq -o APT::Sandbox::User=root "$package" >/dev/null 2>&1) || {
      echo "$leg: 'apt-get source $package' failed" >&2
      exit 1
    }
    folder=$(find "$sources" -maxdepth 1 -type d -name "$package-*" | head -n 1)
  fi
  echo "$folder"
}
