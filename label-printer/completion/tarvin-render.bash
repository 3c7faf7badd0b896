# bash completion for tarvin-render: its options, the label stock that --sheet names (from
# --list-sheets, with a hyphen for each blank, as the option accepts), printer files and
# .pdf/.png outputs.
_tarvin_render() {
  local cur prev words cword split
  _init_completion -s || return

  case $prev in
    --sheet)
      local IFS=$'\n'
      COMPREPLY=($(compgen -W "$("$1" --list-sheets 2>/dev/null |
        awk -F '  +' 'NF > 1 { gsub(/ /, "-", $1); print $1 }')" -- "$cur"))
      return
      ;;
    --look)
      COMPREPLY=($(compgen -W 'smooth dots' -- "$cur"))
      return
      ;;
    --dpi | --page-width | --start)
      return
      ;;
  esac
  $split && return

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '--page-width= --dpi= --look= --sheet= --start= --fit
      --list-sheets --help' -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    return
  fi

  # The input is any file; the output a .pdf or .png.
  local i names=0
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      --sheet | --look | --dpi | --page-width | --start) i=$((i + 1)) ;;
      -?*) ;;
      *) names=$((names + 1)) ;;
    esac
  done
  if ((names == 0)); then
    _filedir
  else
    _filedir '@(pdf|png)'
  fi
}
complete -F _tarvin_render tarvin-render
