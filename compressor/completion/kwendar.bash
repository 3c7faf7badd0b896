# bash completion for kwendar, POSIX form: options, then up to two file names (one with -c or
# -t). With -d, -u or -t the first name is a compressed file, so .kwz files (and folders) are
# offered for it.
_kwendar() {
  local cur prev words cword
  _init_completion || return

  local i word names=0 restoring=false oneName=false optionsEnded=false
  for ((i = 1; i < cword; i++)); do
    word=${words[i]}
    if ! $optionsEnded && [[ $word == -- ]]; then
      optionsEnded=true
    elif ! $optionsEnded && [[ $word == -?* && $word != --* ]]; then
      [[ $word == *[dDuUt]* ]] && restoring=true
      [[ $word == *[ct]* ]] && oneName=true
    else
      names=$((names + 1))
    fi
  done

  if ! $optionsEnded && ((names == 0)) && [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-e -d -u -c -t -k -s -v -n -f -r -q -h --help --version --' -- "$cur"))
    return
  fi
  ((names >= 2)) && return
  $oneName && ((names >= 1)) && return
  if $restoring && ((names == 0)); then
    _filedir kwz
  else
    _filedir
  fi
}
complete -F _kwendar kwendar
