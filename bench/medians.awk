# Summarises the lines "NAME VALUE" that a bench script wrote, one NAME per measurement and
# run: each NAME in the order first seen, with its median and every run's value. CPU shares
# come in hundredths of a per cent of a core; a NAME with "memory" in it is in KB. With
# -v mean=1 the mean is shown beside the median: a clock tick of CPU time is a large step in a
# few seconds (0.17% of a core in 6 s), and the mean of several runs is the finer figure.
# -v width=N pads the names.
{ if (!($1 in n)) order[++states] = $1; v[$1, ++n[$1]] = $2 }
END {
  if (width == "") width = 14
  for (s = 1; s <= states; ++s) {
    k = order[s]; line = ""; sum = 0
    for (i = 1; i <= n[k]; ++i) { a[i] = v[k, i]; line = line " " v[k, i]; sum += v[k, i] }
    for (i = 1; i <= n[k]; ++i) for (j = i + 1; j <= n[k]; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    m = a[int((n[k] + 1) / 2)]
    if (k ~ /memory/) printf "%-*s median %5.1f MB   runs (KB):%s\n", width, k, m / 1024, line
    else if (mean) printf "%-*s median %5.2f%%  mean %5.2f%% of a core   runs (1/100 %%):%s\n", width, k, m / 100, sum / n[k] / 100, line
    else printf "%-*s median %5.2f%% of a core   runs (1/100 %%):%s\n", width, k, m / 100, line
  }
}
