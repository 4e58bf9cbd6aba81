# bash completion for kelvo
#
# Works on its own as well as under the bash-completion package: it reads
# COMP_WORDS directly and handles both ways a "--format=csv" word arrives
# (split at '=' when COMP_WORDBREAKS holds it, whole otherwise).

_kelvo()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

    # "--format=c" split into "--format" "=" "c", or "--format" "=".
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    elif [[ $cur == --*=* ]]; then
        prev=${cur%%=*}
        cur=${cur#*=}
    fi

    # Nothing is completed after "--": no operands follow it.
    local i
    for ((i = 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == -- ]] && return 0
    done

    case $prev in
        --format)
            COMPREPLY=($(compgen -W 'screen csv tsv json table' -- "$cur"))
            return 0
            ;;
        --environment)
            # A comma-separated list: complete the name after the last comma.
            local names='business residential rural quiet-rural galactic'
            local done=
            [[ $cur == *,* ]] && done=${cur%,*},
            COMPREPLY=($(compgen -W "$names" -P "$done" -- "${cur##*,}"))
            compopt -o nospace 2>/dev/null
            return 0
            ;;
        --plot)
            compopt -o filenames 2>/dev/null
            local IFS=$'\n'
            COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X '!*.[sS][vV][gG]' -- "$cur"))
            return 0
            ;;
        --frequencies)
            compopt -o filenames 2>/dev/null
            local IFS=$'\n'
            COMPREPLY=($(compgen -f -- "$cur"))
            return 0
            ;;
        -f | --frequency | -b | --bandwidth | -n | --noise | --sweep | --receiver-nf | --snr | --antenna-loss | \
            --antenna-temperature | --line-loss | --line-temperature | --max-degradation)
            # A number: nothing sensible to offer.
            return 0
            ;;
    esac

    if [[ $cur == -* ]]; then
        local options='-h --help -V --version -f --frequency -b --bandwidth -n --noise
            --format --sweep --environment --receiver-nf --snr --antenna-loss --antenna-temperature
            --line-loss --line-temperature --max-degradation --crossover --frequencies --plot'
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    fi
    return 0
}

complete -F _kelvo kelvo
