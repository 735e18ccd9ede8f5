# Bash completion for keldor: commands, options, .kcf files where a settings
# file goes, folders where a folder goes. Installed into
# share/bash-completion/completions/keldor.

_keldor_files() { # files with the extension $1 (any letter case), and folders to walk into
  local IFS=$'\n'
  compopt -o filenames 2>/dev/null
  if [[ -n $1 ]]; then
    COMPREPLY+=($(compgen -f -X "!*.@(${1,,}|${1^^})" -- "$cur") $(compgen -d -- "$cur"))
  else
    COMPREPLY+=($(compgen -f -- "$cur"))
  fi
}

_keldor_folders() {
  local IFS=$'\n'
  compopt -o filenames 2>/dev/null
  COMPREPLY+=($(compgen -d -- "$cur"))
}

_keldor() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local commands="convert init list verify extract help"
  local command="" first="" i word
  local -a positionals=()
  COMPREPLY=()
  shopt -s extglob

  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    case $word in
      -o | --output) ((i++)) ;; # its value is no positional
      -*) ;;
      *)
        if [[ -z $first ]]; then
          first=$word
          [[ " $commands " == *" $word "* ]] && command=$word
        else
          positionals+=("$word")
        fi
        ;;
    esac
  done

  # The value of -o: a folder for convert, a settings file for init.
  if [[ $prev == -o || $prev == --output ]]; then
    if [[ $command == init ]]; then _keldor_files kcf; else _keldor_folders; fi
    return
  fi

  local options
  case $command in
    convert) options="-o --output --dry-run --strict --no-progress -q --quiet --wait -h --help" ;;
    init) options="-o --output --force -h --help" ;;
    list) options="--force -h --help" ;;
    verify) options="--deep -h --help" ;;
    extract) options="--png --force -h --help" ;;
    help) options="-h --help" ;;
    *) options="-h --help -V --version" ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi

  local n=${#positionals[@]}
  case $command in
    convert) if ((n == 0)); then _keldor_files kcf; elif ((n == 1)); then _keldor_folders; fi ;;
    init) ((n == 0)) && _keldor_folders ;;
    list | verify) ((n == 0)) && _keldor_files ;;
    extract) if ((n == 0)); then _keldor_files; elif ((n == 1)); then _keldor_folders; fi ;;
    help) ((n == 0)) && COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
    *)
      if [[ -z $first ]]; then
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        _keldor_files kcf
      elif ((n == 0)); then
        _keldor_folders # keldor SETTINGS.kcf GAME_DIR
      fi
      ;;
  esac
}

complete -F _keldor keldor
