# The pictures of a vellomar-batch sweep, drawn from summary.csv in this folder.
# Restyle them here and draw them again with: gnuplot plots.gp
png = "pngcairo size 900,600 noenhanced font 'Liberation Sans,12'"
svg = "svg size 900,600 dynamic noenhanced font 'Liberation Sans,12'"
set datafile separator comma
set datafile columnheaders
set grid
if (!exists('draft')) draft = ''
widths = '20 20 50 50'
heights = '20 20 50 50'
boundaryNames = 'open periodic open periodic'
set key top left box opaque title 'lattice W x H'
set offsets graph 0.03, graph 0.03
set xlabel 'P(S = 1), the share of opinion 1 at the start'

set title 'Exit probability: share of runs ending with every cell at 1 (95 % Wilson intervals)'
set ylabel 'exit probability'
set yrange [-0.02:1.02]
set terminal @png
set output draft.'exit_probability.png'
plot for [i = 1:words(widths)] 'summary.csv' using (column('width') == word(widths, i) + 0 && column('height') == word(heights, i) + 0 && strcol('boundary') eq word(boundaryNames, i) ? column('p1') : NaN):'exit_probability':'ci_low':'ci_high' with yerrorlines lw 2 pt 7 title sprintf('%s x %s, %s edges', word(widths, i), word(heights, i), word(boundaryNames, i))
set terminal @svg
set output draft.'exit_probability.svg'
replot
unset output

set title 'Mean time to consensus per site (steps / (W x H))'
set ylabel 'mean consensus time per site'
set yrange [*:*]
set logscale y
set terminal @png
set output draft.'consensus_time.png'
plot for [i = 1:words(widths)] 'summary.csv' using (column('width') == word(widths, i) + 0 && column('height') == word(heights, i) + 0 && strcol('boundary') eq word(boundaryNames, i) ? column('p1') : NaN):'time_per_site_mean' with linespoints lw 2 pt 7 title sprintf('%s x %s, %s edges', word(widths, i), word(heights, i), word(boundaryNames, i))
set terminal @svg
set output draft.'consensus_time.svg'
replot
unset output
