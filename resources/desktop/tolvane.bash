# Bash completion for tolvane: its commands, dates, slot boundaries, times of
# day, the five categories and the sync folder.

_tolvane_boundaries() {
    local hour
    for hour in 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23; do
        printf '%s\n' "$hour:00" "$hour:30"
    done
    printf '%s\n' 24:00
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
            mapfile -t COMPREPLY < <(compgen -W "高效工作 尽情娱乐 休息放松 强迫工作 无效工作" -- "$cur")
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
                    words=(add edit done)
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
                case $position in
                    2) words=("$(date +%F)") ;;
                    3 | 4) mapfile -t words < <(_tolvane_boundaries) ;;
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
                    3 | 4) mapfile -t words < <(_tolvane_boundaries) ;;
                    6) words=(高效工作 尽情娱乐 休息放松 强迫工作 无效工作) ;;
                esac
                ;;
        esac
    fi
    mapfile -t COMPREPLY < <(compgen -W "${words[*]}" -- "$cur")
}

complete -F _tolvane tolvane
