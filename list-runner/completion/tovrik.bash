# bash completion for tovrik: the leading options, then the template, whose first word is a
# command; @I and @O take a file name joined to the code (@Ifiles.lst), and the codes are
# offered after an @.
_tovrik() {
  local cur prev words cword
  _init_completion -n = || return

  # Where the template begins: after the leading options and their values.
  local i=1
  while ((i < cword)); do
    case ${words[i]} in
      --jobs | -j) i=$((i + 2)) ;;
      --lf | --crlf | -0 | --null | --raw | --jobs=* | -j?*) i=$((i + 1)) ;;
      --) i=$((i + 1)) && break ;;
      *) break ;;
    esac
  done

  if ((i > cword)); then # the value of --jobs or -j
    COMPREPLY=($(compgen -W "0 $(seq 1 "$(nproc 2>/dev/null || echo 1)")" -- "$cur"))
    return
  fi
  if ((i == cword)) && [[ $cur == -* && ${words[i - 1]} != -- ]]; then
    COMPREPLY=($(compgen -W '--jobs -j --lf --crlf -0 --null --raw --help --' -- "$cur"))
    return
  fi

  case $cur in
    @[IiOo]*)
      local code=${cur:0:2} file
      COMPREPLY=()
      while IFS= read -r file; do
        [[ -d $file ]] && file+=/
        COMPREPLY+=("$code$file")
      done < <(compgen -f -- "${cur:2}")
      compopt -o nospace
      ;;
    @*)
      COMPREPLY=($(compgen -W '@1 @2 @3 @4 @5 @6 @7 @8 @9 @L @T @I @O' -- "$cur"))
      [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == @[IO] ]] && compopt -o nospace
      ;;
    *)
      # The first template word that is not a code is the command to run.
      local j first=true
      for ((j = i; j < cword; j++)); do
        [[ ${words[j]} == @[IiOoTt]* ]] || first=false
      done
      if $first; then
        COMPREPLY=($(compgen -c -- "$cur"))
      else
        _filedir
      fi
      ;;
  esac
}
complete -F _tovrik tovrik
