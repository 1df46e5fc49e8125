# Bash completion for tolvane: its commands, dates, slot boundaries, times of
# day, the five categories and the sync folder.

# The slot boundaries from edge FIRST to edge LAST (0 is 7:00, 34 is 24:00).
_tolvane_boundaries() {
    local index
    for ((index = ${1:-0}; index <= ${2:-34}; index++)); do
        if ((index % 2)); then printf '%s\n' "$((7 + index / 2)):30"; else printf '%s\n' "$((7 + index / 2)):00"; fi
    done
}

# The edge a boundary names ("9:30" is 5); nothing for another text.
_tolvane_edge() {
    [[ $1 =~ ^([0-9]{1,2}):(00|30)$ ]] || return 1
    local index=$(((10#${BASH_REMATCH[1]} - 7) * 2 + (${BASH_REMATCH[2]} == 30 ? 1 : 0)))
    ((index >= 0 && index <= 34)) && printf '%s\n' "$index"
}

# The ends that can follow a start: the boundaries after it.
_tolvane_ends_after() {
    local start
    start=$(_tolvane_edge "$1") || start=0
    _tolvane_boundaries $((start + 1)) 34
}

# The language tolvane speaks here, decided as the program decides it.
_tolvane_language() {
    local code=${TOLVANE_LANG:-}
    if [[ -z $code ]]; then
        code=${LANGUAGE%%:*}
        [[ -z $code ]] && code=${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}
    fi
    if [[ $code == en* ]]; then echo en; else echo zh; fi
}

# The five categories by the names of that language.
_tolvane_categories() {
    if [[ $(_tolvane_language) == en ]]; then
        printf '%s\n' "Productive work" "Enjoyment" "Rest" "Forced work" "Wasted work"
    else
        printf '%s\n' 高效工作 尽情娱乐 休息放松 强迫工作 无效工作
    fi
}

# Completes the current word from the lines on standard input; a blank in one
# is escaped, so that "Productive work" stays one word.
_tolvane_reply_lines() {
    local line
    COMPREPLY=()
    while IFS= read -r line; do
        line=${line// /\\ }
        [[ $line == "$cur"* ]] && COMPREPLY+=("$line")
    done
}

_tolvane() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local command=${COMP_WORDS[1]}
    local position=$COMP_CWORD
    local words=()

    if [[ $cur == -* ]]; then
        words=(--json --no-color)
        case $command in
            record) words+=(--actor --location --description) ;;
            delete) words+=(--event) ;;
            export) words+=(--format --from --to) ;;
            import) words+=(--replace --timewarrior --category) ;;
            report) words+=(--by) ;;
            start) words+=(--at --overwrite --actor --location --description) ;;
            stop) words+=(--at) ;;
            sync) words+=(--folder --status) ;;
        esac
        mapfile -t COMPREPLY < <(compgen -W "${words[*]}" -- "$cur")
        return
    fi
    case ${COMP_WORDS[COMP_CWORD - 1]} in
        --actor | --location | --description) return ;;
        --format)
            mapfile -t COMPREPLY < <(compgen -W "json csv" -- "$cur")
            return
            ;;
        --from | --to)
            mapfile -t COMPREPLY < <(compgen -W "$(date +%F)" -- "$cur")
            return
            ;;
        --by)
            mapfile -t COMPREPLY < <(compgen -W "name" -- "$cur")
            return
            ;;
        --at)
            mapfile -t COMPREPLY < <(compgen -W "$(date +%H:%M)" -- "$cur")
            return
            ;;
        --category)
            _tolvane_reply_lines < <(_tolvane_categories)
            return
            ;;
        --folder)
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            return
            ;;
    esac

    if ((position == 1)); then
        words=(day week month stats record goals goal export import delete report start stop status cancel sync help)
    else
        case $command in
            day | week)
                ((position == 2)) && words=("$(date +%F)")
                ;;
            month)
                ((position == 2)) && words=("$(date +%Y-%m)")
                ;;
            goals)
                ((position == 2)) && words=(open done)
                ;;
            goal)
                if ((position == 2)); then
                    words=(add edit done delete)
                elif [[ ${COMP_WORDS[2]} == add ]] && ((position == 3)); then
                    words=("$(date +%F)")
                elif [[ ${COMP_WORDS[2]} == edit ]] && ((position == 4)); then
                    words=("$(date +%F)")
                fi
                ;;
            import)
                mapfile -t COMPREPLY < <(compgen -f -- "$cur")
                return
                ;;
            delete)
                # DATE FROM TO, or DATE TIME --event: a start first, then an end after it.
                case $position in
                    2) words=("$(date +%F)") ;;
                    3) mapfile -t words < <(_tolvane_boundaries 0 33) ;;
                    4) [[ " ${COMP_WORDS[*]} " == *" --event "* ]] || mapfile -t words < <(_tolvane_ends_after "${COMP_WORDS[3]}") ;;
                esac
                ;;
            report)
                ((position <= 3)) && words=("$(date +%F)")
                ;;
            start)
                ((position == 3)) && words=(高效工作 尽情娱乐 休息放松 强迫工作 无效工作)
                ;;
            record)
                case $position in
                    2) words=("$(date +%F)") ;;
                    3) mapfile -t words < <(_tolvane_boundaries 0 33) ;;
                    4) mapfile -t words < <(_tolvane_ends_after "${COMP_WORDS[3]}") ;;
                    6)
                        _tolvane_reply_lines < <(_tolvane_categories)
                        return
                        ;;
                esac
                ;;
        esac
    fi
    mapfile -t COMPREPLY < <(compgen -W "${words[*]}" -- "$cur")
}

complete -F _tolvane tolvane
