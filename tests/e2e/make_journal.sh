#!/usr/bin/env bash
# Writes a journal CSV file of a session with COUNT bench measurements and one threshold series,
# in the journal's own format (UTF-8 with BOM, ';', decimal commas, CRLF), the readings taken
# from detector-measure. It stands in for a journal saved by the window in the tests of
# `detector-measure verify`.
#   make_journal.sh TOOL SEED COUNT STUDENT GROUP VARIANT > journal.csv
set -euo pipefail
tool=$1 seed=$2 count=$3 student=$4 group=$5 variant=$6

keys=(variance@2.5@40 false-alarm@1.5@30 detection@3@120)
titles=("Измерение дисперсии" "Вероятность ложной тревоги" "Вероятность правильного обнаружения")
steps=(2402400 2400000 2400000) # a variance measurement draws 100 100 samples, a count 100 000

list=()
for ((i = 0; i < count; ++i)); do list+=("${keys[i % 3]}"); done

comma() { printf '%s' "${1/./,}"; }

# A field as the journal writes it: quoted, its quotes doubled, when it holds ';' or '"'.
field() {
    case $1 in
    *\;* | *\"*) printf '"%s"' "${1//\"/\"\"}" ;;
    *) printf '%s' "$1" ;;
    esac
}
student=$(field "$student") group=$(field "$group")

printf '\xEF\xBB\xBF'
printf '%s\r\n' "№;Время;Установка;K;H, мВ;Регистратор, мВ²;Количество опытов;Счётчик;Оценка P;P от (95 %);P до (95 %);P по теории;Теория, мВ²;От (95 %), мВ²;До (95 %), мВ²;Согласие;Начальное значение;Положение генератора;Итог серии;Команда проверки;Студент;Группа;Вариант"
position=0
i=0
"$tool" --seed "$seed" --threads 2 --json "${list[@]}" |
    while IFS= read -r line; do
        kind=$((i % 3))
        recorder=$(sed -E 's/.*"recorder":([^,]*),.*/\1/' <<<"$line")
        trials=$(sed -E 's/.*"trials":([0-9]+).*/\1/' <<<"$line")
        counter=$(sed -E 's/.*"counter":([0-9]+).*/\1/' <<<"$line")
        if ((kind == 0)); then shown=$(comma "$(LC_ALL=C printf '%.2f' "$recorder")"); else shown=0; fi
        key=${keys[kind]}
        k=${key#*@}; h=${k#*@}; k=${k%@*}
        printf '%s\r\n' "$((i + 1));10:00:00;${titles[kind]};$(comma "$k");$h;$shown;$trials;$counter;;;;;;;;;$seed;$position;;detector-measure --seed $seed --position $position $key;$student;$group;$variant"
        position=$((position + steps[kind]))
        i=$((i + 1))
    done
series="--seed $((seed + 1)) --runs 2 --gain 1 --threshold 20:30:5 false-alarm"
# shellcheck disable=SC2086
total=$("$tool" series $series --csv | awk -F, 'NR > 1 { s += $4 } END { print s }')
printf '%s\r\n' "$((count + 1));10:10:00;Серия: Pлт(H);1;;;;;;;;;;;;;$((seed + 1));;$total;detector-measure series $series;$student;$group;$variant"
