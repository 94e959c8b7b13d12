# Sourced by the build and test scripts (not run on its own): the CPU time of the steps they
# run, which keeps CI's time budget in view.

# CPU seconds (user + system) of the processes this shell has waited for so far (Linux).
cpu_ticks=$(getconf CLK_TCK 2>/dev/null || echo 100)
children_cpu()
{
  awk -v ticks="$cpu_ticks" '{ sub(/^.*\) /, ""); printf "%d", ($14 + $15) / ticks }' "/proc/$$/stat" 2>/dev/null \
    || echo 0
}
