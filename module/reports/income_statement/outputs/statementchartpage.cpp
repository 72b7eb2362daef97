/*
 * Draws a statement's figures as charts made of plain rectangles, rules and labels placed in
 * millimetres. ChartPages sets up two page bands once, then empties and redraws them for each
 * statement it shows, calling one drawing function per chart. Each of these takes its figures from
 * the chart model, finds the lowest and highest value with zero always between them, and turns
 * amounts into positions on that scale. Nothing is clipped to the box, so the margins kept around
 * each plot must leave room for the labels written there.
 */
#include "module/reports/income_statement/outputs/statementchartpage.h"

#include "module/reports/income_statement/statement/columnheadings.h"
#include "module/reports/income_statement/statement/statementchart.h"
#include "platform/report/format.h"

#include <algorithm>
#include <cmath>

namespace module::reports::income_statement {

using platform::report::Band;
using platform::report::Font;
using platform::report::Label;
using platform::report::TextElement;

namespace {

// Taken from the shared chart colours, which the workbook's chart sheet uses as well, so a colour
// changed there changes in both.
const QColor kTotalColor = QColor::fromRgb(chartcolour::kTotal);
const QColor kIncreaseColor = QColor::fromRgb(chartcolour::kIncrease);
const QColor kDecreaseColor = QColor::fromRgb(chartcolour::kDecrease);
const QColor kGridColor(200, 200, 200);
const QColor kSalesColor = QColor::fromRgb(chartcolour::kSales);
const QColor kGrossColor = QColor::fromRgb(chartcolour::kGrossProfit);
const QColor kNetColor = QColor::fromRgb(chartcolour::kNetProfit);

constexpr double kTitleHeight = 6.0;
const QString kMoney = QStringLiteral("#,##0.00");

Label *text(Band &band, const QString &value, const QRectF &box, const Font &font, Qt::Alignment alignment,
            TextElement::Overflow overflow = TextElement::Overflow::Shrink)
{
    // Unless the caller asks otherwise a text shrinks to its box instead of losing characters,
    // which matters for amounts.
    Label *label = band.addLabel(value, box, font, alignment);
    label->setOverflow(overflow);
    return label;
}

void title(Band &band, const QRectF &box, const QString &caption)
{
    text(band, caption, {box.left(), box.top(), box.width(), 4.5}, Font::arial(9, true), Qt::AlignLeft);
}

// A value axis from the lowest to the highest value (zero always in it) over [top, bottom] mm.
struct ValueAxis
{
    double low = 0;
    double high = 1;
    double top = 0;
    double bottom = 0;

    ValueAxis(double lowest, double highest, double topMm, double bottomMm) : top(topMm), bottom(bottomMm)
    {
        // Zero is forced into the range because bars start from it. When every value is zero the
        // range would be empty and y() would divide by zero, so it is opened to one unit.
        low = std::min(0.0, lowest);
        high = std::max(0.0, highest);
        if (high - low <= 0)
            high = low + 1;
    }
    // Millimetres grow downwards, so a higher value gets a smaller y. On an axis of 0 to 100
    // between top 10 and bottom 60, the value 25 lies at 60 - 0.25 * 50 = 47.5.
    double y(double value) const { return bottom - (value - low) / (high - low) * (bottom - top); }
};

// A rectangle between two values of the axis; a bar of no height still shows as a rule.
QRectF bar(const ValueAxis &axis, double left, double width, double a, double b)
{
    // The ends may come in either order: the larger value gives the upper edge, so a falling step
    // and a negative bar need no case of their own.
    const double top = axis.y(std::max(a, b));
    const double height = std::max(0.3, std::abs(axis.y(a) - axis.y(b)));
    return {left, top, width, height};
}

// Gridlines with their values at the left of the plot.
void grid(Band &band, const ValueAxis &axis, double left, double width, const QLocale &locale)
{
    const double step = gridStep(axis.high - axis.low, 6);
    const Font font = Font::arial(5.5);
    // Starts at the first multiple of the step inside the axis. From -70 to 100 the step is 50 and
    // the lines fall on -50, 0, 50 and 100. The small slack keeps the top line when repeated
    // adding has pushed v just past the highest value.
    for (double v = std::ceil(axis.low / step) * step; v <= axis.high + step * 1e-9; v += step) {
        const double y = axis.y(v);
        band.addLine({left, y, width, 0}, Qt::Horizontal, 0.25)->setColor(kGridColor);
        text(band, platform::report::formatValue(QStringLiteral("#,##0"), v, locale), {left - 24, y - 1.5, 23, 3}, font,
             Qt::AlignRight);
    }
    band.addLine({left, axis.y(0), width, 0}, Qt::Horizontal, 0.5);
}

// The amount as a signed change: what a subtracted line takes away reads as negative.
QString stepText(const WaterfallBar &b, const QLocale &locale)
{
    if (b.amount.isNull())
        return QString();
    // The sign is turned in the text itself, so no digit is lost to a double: a subtracted 1234.50
    // reads -1234.50, and a subtracted -20.00 reads 20.00.
    QString amount = b.amount.toString().trimmed();
    if (b.subtracted)
        amount = amount.startsWith(u'-') ? amount.mid(1) : QStringLiteral("-") + amount;
    return platform::report::formatValue(kMoney, amount, locale);
}

// A month is named by the column's last day, quarters and companies by their shared column title,
// and any other column by its two dates.
QString columnCaption(const StatementColumn &c)
{
    if (c.kind == StatementColumn::Kind::Month)
        return c.to.toString(QStringLiteral("MM/yyyy"));
    if (c.kind == StatementColumn::Kind::Quarter || c.kind == StatementColumn::Kind::Company)
        return columnTitle(c);
    return c.from.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") + c.to.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// Builds the empty bands only; show() fills them. The report is kept by reference and must outlive
// this object. The summary band starts hidden, so a report for which show() is never called prints
// no chart page.
ChartPages::ChartPages(platform::report::Report &report) : m_report(report)
{
    using platform::report::mm;
    Band *b = report.summary();
    b->setName(QStringLiteral("chartsBand"));
    b->setVisible(false);
    m_pages = b->addSubReport(mm(0), mm(0));
    platform::report::ReportBody &body = m_pages->body();
    body.detail()->setName(QStringLiteral("chartPage"));
    body.detail()->setStartsNewPage(true);
    body.detail()->setHeight(mm(150));
    body.summary()->setName(QStringLiteral("columnChartPage"));
    body.summary()->setStartsNewPage(true);
    body.summary()->setHeight(mm(120));
}

// Safe to repeat for one statement after another: both bands are emptied before anything is drawn,
// and also when there is no statement, so no earlier figures stay behind in the hidden band.
void ChartPages::show(const IncomeStatement *statement, double widthMm)
{
    platform::report::ReportBody &body = m_pages->body();
    body.detail()->clearElements();
    body.summary()->clearElements();
    m_report.summary()->setVisible(statement != nullptr);
    if (!statement)
        return;
    const QLocale locale = m_report.locale();
    // The two boxes share the detail band, whose height is 150 mm: the waterfall ends at 88, the
    // margins run from 96 to 148. A taller box needs a taller band in the constructor.
    drawWaterfall(*body.detail(), {0, 0, widthMm, 88}, *statement, locale);
    drawGroupMargins(*body.detail(), {0, 96, widthMm, 52}, *statement, locale);
    const bool columns = statement->columns().size() > 1;
    // Set on each call, since the statement shown before may have had another number of columns.
    body.summary()->setVisible(columns);
    if (columns)
        drawColumnResults(*body.summary(), {0, 0, widthMm, 110}, *statement, locale);
}

double gridStep(double range, int maxSteps)
{
    // Written as a negated test so that a NaN range also ends here, before the logarithm.
    if (!(range > 0) || maxSteps < 1)
        return 1;
    // The smallest tidy step not below the raw one wins. A range of 1300 in at most 6 steps gives
    // a raw step of 216.7 and a power of 100; 200 is too small, so the step is 500.
    const double raw = range / maxSteps;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw)
            return m * power;
    // Reached only when rounding in the logarithm or the power leaves ten times the power just
    // under the raw step.
    return 10 * power;
}

void drawWaterfall(Band &band, const QRectF &box, const IncomeStatement &statement, const QLocale &locale)
{
    title(band, box, QString::fromUtf8("Das vendas ao lucro líquido"));
    const QList<WaterfallBar> bars = waterfallBars(statement);
    double lowest = 0, highest = 0;
    for (const WaterfallBar &b : bars) {
        // Both ends of each bar count, because a step floats between two running levels that can
        // lie beyond its own amount.
        lowest = std::min({lowest, b.from, b.to});
        highest = std::max({highest, b.from, b.to});
    }
    // The 26 mm on the left hold the gridlines' values, which grid() writes in a 23 mm box ending
    // 1 mm before the plot.
    const double plotLeft = box.left() + 26;
    const double plotWidth = box.width() - 26;
    // Room above for the highest bar's amount and below for the captions.
    const ValueAxis axis(lowest, highest, box.top() + kTitleHeight + 8.2, box.bottom() - 14.2);
    grid(band, axis, plotLeft, plotWidth, locale);

    // At least one place is assumed, so a statement without bars does not divide by zero.
    const double slot = plotWidth / std::max<qsizetype>(1, bars.size());
    const double room = std::min(2 * slot, plotWidth);
    const Font amountFont = Font::arial(5.5, true);
    const Font captionFont = Font::arial(5.5);
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const WaterfallBar &b = bars[i];
        const double left = plotLeft + double(i) * slot;
        const QColor colour = b.kind == WaterfallBar::Kind::Total      ? kTotalColor
                              : b.kind == WaterfallBar::Kind::Increase ? kIncreaseColor
                                                                       : kDecreaseColor;
        const QRectF r = bar(axis, left + slot * 0.15, slot * 0.7, b.from, b.to);
        band.addRect(r, colour);
        // The amount above a bar that ends up, below one that ends down. A 13-digit amount is
        // wider than a bar's place: each amount may take its neighbours' places too, every other
        // one a line further from its bar, so that none has to print smaller than it reads.
        const bool down = b.to < b.from || (b.kind == WaterfallBar::Kind::Total && b.to < 0);
        // The farther line starts 3.4 + 3.2 = 6.6 mm above its bar, within the 8.2 mm kept free
        // over the axis for the highest one.
        const double apart = i % 2 == 1 ? 3.2 : 0;
        const double y = down ? r.bottom() + 0.4 + apart : r.top() - 3.4 - apart;
        // The amount's box is two places wide and centred on its bar, then pushed back inside the
        // plot at either end. With 10 bars on 240 mm a place is 24 and a box 48: the first would
        // begin 12 mm before the plot and is moved to its edge, the last would begin at 204 and is
        // moved to 192.
        text(band, b.kind == WaterfallBar::Kind::Total ? platform::report::formatValue(kMoney, b.amount, locale)
                                                       : stepText(b, locale),
             {std::max(plotLeft, std::min(left - slot / 2, plotLeft + plotWidth - room)), y, room, 3.0}, amountFont,
             Qt::AlignHCenter);
        Label *caption = text(band, b.caption, {left + 0.5, box.bottom() - 9.5, slot - 1, 9}, captionFont,
                              Qt::AlignHCenter, TextElement::Overflow::Visible);
        caption->setWordWrap(true);
    }
}

void drawGroupMargins(Band &band, const QRectF &box, const IncomeStatement &statement, const QLocale &locale)
{
    const GroupMargins margins = groupMargins(statement);
    // The two lists stand side by side with 8 mm between them.
    const double half = (box.width() - 8) / 2;
    const QList<GroupMargin> *lists[] = {&margins.highest, &margins.lowest};
    const QString titles[] = {QStringLiteral("Grupos com as maiores margens brutas (% sobre as vendas)"),
                              QStringLiteral("Grupos com as menores margens brutas (% sobre as vendas)")};
    // One scale for both lists, so their bars compare.
    double lowest = 0, highest = 0;
    for (const auto *list : lists)
        for (const GroupMargin &g : *list) {
            lowest = std::min(lowest, chartValue(g.margin));
            highest = std::max(highest, chartValue(g.margin));
        }
    // Keeps x() below from dividing by zero when every margin is zero or both lists are empty.
    if (highest - lowest <= 0)
        highest = lowest + 1;
    const Font font = Font::arial(6);
    // Ten rows must fit under the title, so a lower box gives lower rows; a higher one stops at
    // 4.5 mm. A box of 52 mm would allow 4.6 and gets 4.5.
    const double rowHeight = std::min(4.5, (box.height() - kTitleHeight) / 10);
    for (int side = 0; side < 2; ++side) {
        const double left = box.left() + side * (half + 8);
        title(band, {left, box.top(), half, box.height()}, titles[side]);
        if (lists[side]->isEmpty()) {
            text(band, QStringLiteral("Nenhum grupo com vendas no período."),
                 {left, box.top() + kTitleHeight, half, 4}, font, Qt::AlignLeft);
            continue;
        }
        const double nameWidth = half * 0.38;
        const double valueWidth = 16;
        const double plotLeft = left + nameWidth + 1;
        // The bars get what the name and the percentage leave, so widening either one narrows the
        // scale.
        const double plotWidth = half - nameWidth - 1 - valueWidth;
        const auto x = [&](double v) { return plotLeft + (v - lowest) / (highest - lowest) * plotWidth; };
        for (qsizetype i = 0; i < lists[side]->size(); ++i) {
            const GroupMargin &g = lists[side]->at(i);
            const double y = box.top() + kTitleHeight + double(i) * rowHeight;
            text(band, g.group.toString() + QStringLiteral(" - ") + g.name, {left, y, nameWidth, rowHeight - 0.8}, font,
                 Qt::AlignLeft, TextElement::Overflow::Elide);
            const double v = chartValue(g.margin);
            // Each bar runs between zero and its margin, to the left when negative. With margins
            // from -20 to 60 on 80 mm, zero lies 20 mm in: a margin of -20 fills 0 to 20, one of
            // 30 fills 20 to 50.
            const double a = x(std::min(0.0, v)), b = x(std::max(0.0, v));
            band.addRect({a, y + 0.4, std::max(0.3, b - a), rowHeight - 1.4}, v < 0 ? kDecreaseColor : kIncreaseColor);
            text(band, platform::report::formatValue(QStringLiteral("#,##0.00"), g.margin, locale) + u'%',
                 {plotLeft + plotWidth + 1, y, valueWidth - 1, rowHeight - 0.8}, font, Qt::AlignRight);
        }
        // The zero rule comes last, over the bars, and is only as long as the rows filled. Zero is
        // always on the scale, as both limits started from it.
        band.addLine({x(0), box.top() + kTitleHeight, 0, rowHeight * double(lists[side]->size())}, Qt::Vertical, 0.5);
    }
}

void drawColumnResults(Band &band, const QRectF &box, const IncomeStatement &statement, const QLocale &locale)
{
    title(band, box, QString::fromUtf8("Vendas, lucro bruto e lucro líquido por coluna"));
    QList<ColumnResult> results = columnResults(statement);
    // Done before the scale is measured, so the sums left out do not stretch the axis either.
    results.removeIf([](const ColumnResult &r) {
        return r.column.kind == StatementColumn::Kind::Total || r.column.kind == StatementColumn::Kind::Consolidated;
    });
    // Read left to right as time runs: a comparison column (an earlier period) before the period.
    std::stable_sort(results.begin(), results.end(),
                     [](const ColumnResult &a, const ColumnResult &b) { return a.column.from < b.column.from; });
    double lowest = 0, highest = 0;
    for (const ColumnResult &r : results)
        for (const QVariant &v : {r.sales, r.grossProfit, r.netProfit}) {
            lowest = std::min(lowest, chartValue(v));
            highest = std::max(highest, chartValue(v));
        }
    const double plotLeft = box.left() + 26;
    const double plotWidth = box.width() - 26;
    // The 6 mm between the title and the axis hold the legend, the 8 mm below it the columns'
    // captions.
    const ValueAxis axis(lowest, highest, box.top() + kTitleHeight + 6, box.bottom() - 8);
    grid(band, axis, plotLeft, plotWidth, locale);

    // The legend, under the title.
    const QColor colours[] = {kSalesColor, kGrossColor, kNetColor};
    const QString names[] = {QStringLiteral("Vendas"), QStringLiteral("Lucro Bruto"), QString::fromUtf8("Lucro Líquido")};
    for (int s = 0; s < 3; ++s) {
        const double left = plotLeft + s * 34;
        band.addRect({left, box.top() + kTitleHeight, 3, 3}, colours[s]);
        text(band, names[s], {left + 4, box.top() + kTitleHeight - 0.2, 29, 3.4}, Font::arial(6), Qt::AlignLeft);
    }

    const double slot = plotWidth / std::max<qsizetype>(1, results.size());
    for (qsizetype i = 0; i < results.size(); ++i) {
        const ColumnResult &r = results[i];
        const double left = plotLeft + double(i) * slot;
        // Three bars share 80% of a column's place, with a tenth free at each side. A place of 30
        // mm gives bars of 8 mm, from 3 to 27.
        const double width = slot * 0.8 / 3;
        const QVariant values[] = {r.sales, r.grossProfit, r.netProfit};
        for (int s = 0; s < 3; ++s)
            band.addRect(bar(axis, left + slot * 0.1 + s * width, width, 0, chartValue(values[s])), colours[s]);
        text(band, columnCaption(r.column), {left, box.bottom() - 7, slot, 3.4}, Font::arial(6), Qt::AlignHCenter);
    }
}

} // namespace module::reports::income_statement
