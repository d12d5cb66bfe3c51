# bash completion for veskor-convert: its options, read from its own --help so that new ones
# appear without a change here, and HTML files and directories as its operands.

_veskor_convert_html_files() {
  local IFS=$'\n' name
  COMPREPLY=()
  while IFS= read -r name; do
    if [[ -d $name ]]; then
      COMPREPLY+=("$name")
    else
      case ${name,,} in
        *.htm | *.html) COMPREPLY+=("$name") ;;
      esac
    fi
  done < <(compgen -f -- "$1")
}

_veskor_convert() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  compopt -o filenames 2>/dev/null
  case $prev in
    -o | --files-from)
      COMPREPLY=($(compgen -f -- "$cur"))
      return
      ;;
    -d)
      COMPREPLY=($(compgen -d -- "$cur"))
      return
      ;;
    -j | --width)
      COMPREPLY=()
      return
      ;;
    --encoding)
      COMPREPLY=($(compgen -W "utf-8 windows-1252 iso-8859-1" -- "$cur"))
      return
      ;;
    --to)
      COMPREPLY=($(compgen -W "utf-8 windows-1252" -- "$cur"))
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    local options
    options=$("${COMP_WORDS[0]}" --help 2>/dev/null |
      grep -oE '(^|[ ,])--?[A-Za-z0-9][-A-Za-z0-9]*' | tr -d ' ,' | sort -u)
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  _veskor_convert_html_files "$cur"
}

complete -F _veskor_convert veskor-convert
