#!/usr/bin/env bash
# Idle CPU: CPU time (user + system, from /proc) of Vimra.exe over SECONDS of wall time with no
# chat captured and with 20 chats captured, side by side with bench/bare_poller.exe (a bare
# program making one tick's window calls ten times a second), each time with a window that is no
# chat brought to the front (bench/idle_cpu.cpp sets up the phases and marks their start and
# end). Also shows what the same stretch cost the fake messenger, the wineserver and the X server
# (work done on the program's behalf outside its own process). Prints seconds, CPU ms per 100 ms
# of wall time (ms/tick), the windows seen in front and the ratios. A program that raises its own
# window at every tick (both do, with a chat tab active) takes the foreground under Wine: the
# foreground column says so.
#   bench/idle_cpu.sh [windows build dir, default build/win] [seconds=60]
set -euo pipefail
source "$(dirname "$0")/bench-env.sh"
seconds=${2:-60}
hz=$(getconf CLK_TCK)

# The Linux process of our prefix whose program is $1 (a Windows exe name, or wineserver).
pid_of() {
  local p cmd
  for p in /proc/[0-9]*; do
    { IFS= read -r -d '' cmd <"$p/cmdline"; } 2>/dev/null || continue
    [[ $cmd == *\\"$1" || $cmd == */"$1"* ]] || continue
    grep -qszxF "WINEPREFIX=$WINEPREFIX" "$p/environ" || continue
    echo "${p#/proc/}"
    return
  done
}
# Clock ticks of user + system time of the processes $@ (summed; "" counts 0).
ticks() {
  local p sum=0
  for p in "$@"; do
    [[ -n $p ]] && sum=$((sum + $(sed 's/.*) //' "/proc/$p/stat" | awk '{print $12 + $13}')))
  done
  echo "$sum"
}
secs() { awk -v t="$1" -v hz="$hz" 'BEGIN {printf "%.2f", t / hz}'; }

echo "idle CPU over ${seconds} s of wall time, a non-chat window brought to the front (Wine $(wine --version))"
printf '%-16s %5s %7s %7s %8s %10s %11s %6s  %s\n' program chats wall_s cpu_s ms/tick \
  messenger_s wineserver_s Xvfb_s foreground
declare -A cpu
xvfb=${VIMRA_XVFB_PID:-}
while read -r kind phase arg; do
  arg=${arg%$'\r'}
  case $kind in
    setup) prog=$(pid_of "$arg") qq=$(pid_of QQ.exe) server=$(pid_of wineserver) ;;
    measure)
      t0=$(ticks "$prog") q0=$(ticks "$qq") s0=$(ticks "$server") x0=$(ticks "$xvfb")
      w0=$EPOCHREALTIME ;;
    done)
      t=$(($(ticks "$prog") - t0)) q=$(($(ticks "$qq") - q0)) s=$(($(ticks "$server") - s0))
      x=$(($(ticks "$xvfb") - x0))
      wall=$(awk -v a="$w0" -v b="$EPOCHREALTIME" 'BEGIN {printf "%.1f", b - a}')
      cpu[$phase]=$t cpu[$phase+]=$((t + s + x))
      if [[ $phase == poller ]]; then name=bare_poller.exe chats=-; else name=Vimra.exe chats=${phase#vimra}; fi
      printf '%-16s %5s %7s %7s %8.3f %10s %11s %6s  %s\n' "$name" "$chats" "$wall" "$(secs "$t")" \
        "$(awk -v t="$t" -v hz="$hz" -v w="$wall" 'BEGIN {print 1000 * t / hz / (w * 10)}')" \
        "$(secs "$q")" "$(secs "$s")" "$([[ -n $xvfb ]] && secs "$x" || echo -)" "$arg" ;;
  esac
done < <(vimra_wine "$build/bench/idle_cpu.exe" "$seconds")
[[ ${#cpu[@]} == 6 ]] || { echo "idle_cpu: a phase did not complete" >&2; exit 1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "n/a (reference used no measurable CPU)"}'; }
echo "Vimra.exe / bare_poller.exe, own CPU:                  0 chats $(ratio "${cpu[vimra0]}" "${cpu[poller]}"), 20 chats $(ratio "${cpu[vimra20]}" "${cpu[poller]}")"
echo "Vimra.exe / bare_poller.exe, with wineserver and Xvfb: 0 chats $(ratio "${cpu[vimra0+]}" "${cpu[poller+]}"), 20 chats $(ratio "${cpu[vimra20+]}" "${cpu[poller+]}")"
