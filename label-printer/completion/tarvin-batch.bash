# bash completion for tarvin-batch: its options, the menu items --format and --heading take,
# the label stock that --sheet names (from tarvin-render --list-sheets, with a hyphen for each
# blank), and images and folders.
_tarvin_batch() {
  local cur prev words cword split
  _init_completion -s || return

  case $prev in
    --format)
      COMPREPLY=($(compgen -W 'sample name ext size date' -- "$cur"))
      return
      ;;
    --heading)
      COMPREPLY=($(compgen -W 'none internal confidential' -- "$cur"))
      return
      ;;
    --look)
      COMPREPLY=($(compgen -W 'smooth dots' -- "$cur"))
      return
      ;;
    --sheet)
      local IFS=$'\n'
      COMPREPLY=($(compgen -W "$(tarvin-render --list-sheets 2>/dev/null |
        awk -F '  +' 'NF > 1 { gsub(/ /, "-", $1); print $1 }')" -- "$cur"))
      return
      ;;
    -o | --output | --catalogue)
      _filedir
      return
      ;;
    --start)
      return
      ;;
  esac
  $split && return

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-r --recursive --format= --heading= -o --output= --sheet=
      --start= --look= --catalogue= --files --help' -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    return
  fi
  _filedir
}
complete -F _tarvin_batch tarvin-batch
