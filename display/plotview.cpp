// The plot "Przebieg" in OpenGL 1.1: lines and quads from vertex arrays and
// the raster font, nothing the browser's emulation of the legacy API lacks.
#include "display/plotview.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "display/fontmanager.h"

namespace {

constexpr int kMarginLeft = 48;
constexpr int kMarginRight = 18;
constexpr int kMarginBottom = 62;
constexpr int kMarginTop = 30;
constexpr int kValueTicks = 5;

struct Colour {
    float red, green, blue;
};
constexpr Colour kBackground{1, 1, 1};
constexpr Colour kInk{0, 0, 0};
constexpr Colour kGridLine{0.85f, 0.85f, 0.85f};
constexpr Colour kPressed{0.8f, 0.8f, 0.8f};
constexpr Colour kOnesColour{1, 0, 0};
constexpr Colour kBondsColour{0, 0, 1};

void setColour(const Colour& colour) { glColor3f(colour.red, colour.green, colour.blue); }

// Vertices as x, y pairs.
using Vertices = std::vector<float>;

void drawVertices(GLenum mode, const Vertices& vertices)
{
    if (vertices.empty())
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
}

// A line along pixel centres from pixel (x0, y0) to pixel (x1, y1), both drawn.
void addLine(Vertices& lines, int x0, int y0, int x1, int y1)
{
    const float dx = x1 > x0 ? 0.5f : x1 < x0 ? -0.5f : 0;
    const float dy = y1 > y0 ? 0.5f : y1 < y0 ? -0.5f : 0;
    lines.insert(lines.end(), {x0 + 0.5f, y0 + 0.5f, x1 + 0.5f + dx, y1 + 0.5f + dy});
}

// The raster font's advance is not known here: an estimate for right-aligning
// and centring labels, near the bold Arial of 14 pixels.
int textWidth(const char* text)
{
    int width = 0;
    for (const char* c = text; *c; ++c)
        width += (*c == '.' || *c == ' ' || *c == 'i' || *c == 'l' || *c == 'j') ? 4 : 8;
    return width;
}

void drawText(const PlotScene& scene, const char* text, int x, int y)
{
    setColour(kInk);
    drawRasterText(scene.fontBase, text, x, y, static_cast<int>(scene.clientWidth),
                   static_cast<int>(scene.clientHeight));
}

// 1, 2 or 5 times a power of ten, the least at or above `atLeast`.
double niceStep(double atLeast)
{
    const double power = std::pow(10.0, std::floor(std::log10(atLeast)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= atLeast * (1 - 1e-12))
            return factor * power;
    return 10 * power;
}

double sampleTime(const ObservedSeries& series, std::size_t k)
{
    return static_cast<double>(series.steps()[k]) / static_cast<double>(series.cellCount());
}

// Where the curves' vertices go for samples [from, to) of the series.
struct CurveMap {
    const ObservedSeries& series;
    const TimeAxis& axis;
    const PlotLayout& layout;
    double span;
    double xOf(std::size_t k) const { return axis.xAt(sampleTime(series, k), span); }
    float screenX(double x) const { return static_cast<float>(layout.left + 0.5 + x); }
    float screenY(double value) const
    {
        return static_cast<float>(layout.bottom + 0.5 + value * (layout.top - layout.bottom));
    }
};

// The first sample on the axis: a logarithmic axis has no time 0.
std::size_t firstShown(const ObservedSeries& series, const TimeAxis& axis)
{
    const auto& steps = series.steps();
    if (!axis.log)
        return 0;
    return static_cast<std::size_t>(std::upper_bound(steps.begin(), steps.end(), std::uint64_t{0}) - steps.begin());
}

// What draws a curve: line segments (two vertices each) and points.
struct CurveShapes {
    Vertices lines;
    Vertices points;
};

// A curve as the pixel columns of the plot area show it: in each column
// that samples fall into, a vertical line over the rows from the least to
// the greatest of them, reaching to the last sample of the column before
// when that is the next column to the left; a line joins samples further
// apart, and a level stretch of single rows is one horizontal line. A
// software renderer draws these few hundred lines far faster than a strip
// through every sample's column extremes.
class ColumnCurve {
public:
    ColumnCurve(const CurveMap& map, CurveShapes& shapes) : map_(map), shapes_(shapes) {}
    // Samples fall into column `column` (counted from the plot area's
    // first): the first and last of them, and their least and greatest values.
    void add(double column, double first, double least, double greatest, double last)
    {
        const float x = map_.screenX(column);
        float low = row(least);
        float high = row(greatest);
        Vertices& lines = shapes_.lines;
        if (previous_ && column == previousColumn_ + 1) {
            low = std::min(low, previousRow_);
            high = std::max(high, previousRow_);
        } else if (previous_) {
            lines.insert(lines.end(), {map_.screenX(previousColumn_), previousRow_ + 0.5f, x, row(first) + 0.5f});
            level_ = false;
        }
        // From the first pixel's centre to the centre of the pixel beyond
        // the last: a line draws the pixels it leaves, and one ending on a
        // pixel's edge may leave that pixel out.
        if (low == high && level_ && lines.end()[-1] == low + 0.5f && lines.end()[-2] == x) {
            lines.end()[-2] = x + 1;
        } else if (low == high) {
            lines.insert(lines.end(), {x, low + 0.5f, x + 1, low + 0.5f});
        } else {
            lines.insert(lines.end(), {x, low + 0.5f, x, high + 1.5f});
        }
        level_ = low == high;
        previous_ = true;
        previousColumn_ = column;
        previousRow_ = row(last);
    }

private:
    // The pixel row whose centre lies nearest the value.
    float row(double value) const { return std::floor(map_.screenY(value)); }

    const CurveMap& map_;
    CurveShapes& shapes_;
    bool previous_ = false;
    // Whether the last line is a level one, which the next column may widen.
    bool level_ = false;
    double previousColumn_ = 0;
    float previousRow_ = 0;
};

void buildColumnCurves(const CurveMap& map, CurveShapes& ones, CurveShapes& bonds)
{
    const ObservedSeries& series = map.series;
    const std::size_t count = series.size();
    const auto& onesValues = series.onesFractions();
    const auto& bondsValues = series.activeBonds();
    ColumnCurve onesCurve(map, ones);
    ColumnCurve bondsCurve(map, bonds);
    std::size_t from = firstShown(series, map.axis);
    while (from < count) {
        // The samples nearest this pixel column, found by bisection: time only grows.
        const double column = std::floor(map.xOf(from) + 0.5);
        std::size_t low = from + 1;
        std::size_t high = count;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (map.xOf(middle) + 0.5 < column + 1)
                low = middle + 1;
            else
                high = middle;
        }
        const std::size_t to = low;
        // Both curves' least and greatest values in one branch-free pass.
        double onesLow = onesValues[from];
        double onesHigh = onesLow;
        double bondsLow = bondsValues[from];
        double bondsHigh = bondsLow;
        for (std::size_t k = from + 1; k < to; ++k) {
            onesLow = std::min(onesLow, onesValues[k]);
            onesHigh = std::max(onesHigh, onesValues[k]);
            bondsLow = std::min(bondsLow, bondsValues[k]);
            bondsHigh = std::max(bondsHigh, bondsValues[k]);
        }
        onesCurve.add(column, onesValues[from], onesLow, onesHigh, onesValues[to - 1]);
        bondsCurve.add(column, bondsValues[from], bondsLow, bondsHigh, bondsValues[to - 1]);
        from = to;
    }
}

// Every sample a vertex, joined by lines, the newest a point (which also
// shows a series of one).
void buildEverySampleCurves(const CurveMap& map, CurveShapes& ones, CurveShapes& bonds)
{
    const ObservedSeries& series = map.series;
    const std::size_t first = firstShown(series, map.axis);
    const auto add = [&](CurveShapes& shapes, const std::vector<double>& values) {
        float lastX = 0;
        float lastY = 0;
        for (std::size_t k = first; k < series.size(); ++k) {
            const float x = map.screenX(map.xOf(k));
            const float y = map.screenY(values[k]);
            if (k > first)
                shapes.lines.insert(shapes.lines.end(), {lastX, lastY, x, y});
            lastX = x;
            lastY = y;
            shapes.points = {x, y};
        }
    };
    add(ones, series.onesFractions());
    add(bonds, series.activeBonds());
}

void drawAxes(const PlotScene& scene, const PlotLayout& layout, const TimeAxis& axis)
{
    const double span = layout.right - layout.left;
    Vertices grid;
    Vertices ink;
    char label[32];
    for (int k = 0; k <= kValueTicks; ++k) {
        const int y = layout.bottom + (layout.top - layout.bottom) * k / kValueTicks;
        if (k > 0)
            addLine(grid, layout.left, y, layout.right, y);
        addLine(ink, layout.left - 5, y, layout.left - 2, y);
        std::snprintf(label, sizeof label, "%g", double(k) / kValueTicks);
        drawText(scene, label, layout.left - 8 - textWidth(label), y - 5);
    }
    // Ticks at every decade, or at nice steps from 0.
    std::vector<double> ticks;
    if (axis.log) {
        for (double exponent = axis.first; exponent <= axis.last + 1e-9; ++exponent)
            ticks.push_back(std::pow(10.0, exponent));
    } else {
        const double step = niceStep(axis.last / 5);
        for (int k = 0; k * step <= axis.last * (1 + 1e-12); ++k)
            ticks.push_back(k * step);
    }
    for (const double tick : ticks) {
        const int x = layout.left + static_cast<int>(std::lround(axis.xAt(tick, span)));
        if (x > layout.left)
            addLine(grid, x, layout.bottom, x, layout.top);
        addLine(ink, x, layout.bottom - 5, x, layout.bottom - 2);
        std::snprintf(label, sizeof label, "%g", tick);
        drawText(scene, label, x - textWidth(label) / 2, layout.bottom - 20);
    }
    addLine(ink, layout.left - 1, layout.bottom - 1, layout.right, layout.bottom - 1);
    addLine(ink, layout.left - 1, layout.bottom - 1, layout.left - 1, layout.top);
    setColour(kGridLine);
    drawVertices(GL_LINES, grid);
    setColour(kInk);
    drawVertices(GL_LINES, ink);
    const char* title = "t = kroki / (W x H)";
    drawText(scene, title, layout.right - textWidth(title), layout.bottom - 42);
}

void drawLegend(const PlotScene& scene, const PlotLayout& layout)
{
    const int y = static_cast<int>(scene.clientHeight) - 20;
    const struct {
        Colour colour;
        const char* text;
        int x;
    } entries[] = {{kOnesColour, "udzial jedynek", layout.left}, {kBondsColour, "aktywne wiazania", layout.left + 170}};
    for (const auto& entry : entries) {
        Vertices line;
        addLine(line, entry.x, y + 4, entry.x + 20, y + 4);
        addLine(line, entry.x, y + 5, entry.x + 20, y + 5);
        setColour(entry.colour);
        drawVertices(GL_LINES, line);
        drawText(scene, entry.text, entry.x + 26, y);
    }
}

void drawButton(const PlotScene& scene, const PlotLayout::Box& box, const char* text, bool pressed)
{
    if (pressed) {
        setColour(kPressed);
        drawVertices(GL_QUADS, {float(box.left), float(box.bottom), float(box.right + 1), float(box.bottom),
                                float(box.right + 1), float(box.top + 1), float(box.left), float(box.top + 1)});
    }
    Vertices frame;
    addLine(frame, box.left, box.bottom, box.right, box.bottom);
    addLine(frame, box.right, box.bottom, box.right, box.top);
    addLine(frame, box.right, box.top, box.left, box.top);
    addLine(frame, box.left, box.top, box.left, box.bottom);
    setColour(kInk);
    drawVertices(GL_LINES, frame);
    drawText(scene, text, (box.left + box.right) / 2 - textWidth(text) / 2, box.bottom + 6);
}

void drawPlotWith(const PlotScene& scene, void (*buildCurves)(const CurveMap&, CurveShapes&, CurveShapes&))
{
    glClearColor(kBackground.red, kBackground.green, kBackground.blue, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glOrtho(0, static_cast<double>(scene.clientWidth), 0, static_cast<double>(scene.clientHeight), -1, 1);
    const PlotLayout layout = computePlotLayout(scene.clientWidth, scene.clientHeight);
    const ObservedSeries& series = *scene.series;
    const TimeAxis axis = timeAxisOf(series, scene.logTime);
    drawAxes(scene, layout, axis);
    drawLegend(scene, layout);
    drawButton(scene, layout.logButton, "Log", scene.logTime);
    drawButton(scene, layout.saveButton, "Zapisz CSV", false);
    CurveShapes ones;
    CurveShapes bonds;
    buildCurves(CurveMap{series, axis, layout, double(layout.right - layout.left)}, ones, bonds);
    const struct {
        const CurveShapes& curve;
        Colour colour;
    } curves[] = {{bonds, kBondsColour}, {ones, kOnesColour}};
    for (const auto& drawn : curves) {
        setColour(drawn.colour);
        drawVertices(GL_LINES, drawn.curve.lines);
        drawVertices(GL_POINTS, drawn.curve.points);
    }
    glFlush();
}

}  // namespace

PlotLayout computePlotLayout(std::uint32_t clientWidth, std::uint32_t clientHeight)
{
    const int width = static_cast<int>(clientWidth);
    const int height = static_cast<int>(clientHeight);
    PlotLayout layout;
    layout.left = kMarginLeft;
    layout.right = std::max(layout.left + 1, width - kMarginRight);
    layout.bottom = kMarginBottom;
    layout.top = std::max(layout.bottom + 1, height - kMarginTop);
    layout.logButton = {8, 6, 52, 28};
    layout.saveButton = {60, 6, 160, 28};
    return layout;
}

double TimeAxis::xAt(double t, double span) const
{
    const double at = log ? std::log10(t) : t;
    return (at - first) / (last - first) * span;
}

TimeAxis timeAxisOf(const ObservedSeries& series, bool logTime)
{
    const double latest = series.empty() ? 0 : sampleTime(series, series.size() - 1);
    if (!logTime) {
        if (!(latest > 0))
            return {false, 0, 1};
        const double step = niceStep(latest / 5);
        return {false, 0, std::ceil(latest / step * (1 - 1e-12)) * step};
    }
    // From the decade of the first time after 0 (or of one step) to that of the latest.
    const std::size_t first = firstShown(series, TimeAxis{true, 0, 1});
    const double earliest = first < series.size() ? sampleTime(series, first) : 1.0 / double(series.cellCount());
    const double low = std::floor(std::log10(earliest));
    const double high = latest > earliest ? std::ceil(std::log10(latest)) : low;
    return {true, low, std::max(high, low + 1)};
}

void drawPlot(const PlotScene& scene) { drawPlotWith(scene, buildColumnCurves); }

void drawPlotEverySample(const PlotScene& scene) { drawPlotWith(scene, buildEverySampleCurves); }
