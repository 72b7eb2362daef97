/*
 * Answers queries on laid-out pages: the text of a primitive, the field under a point, the reading
 * order and the target of a keyboard move. Field queries return indices into the page's field list
 * and can be limited to a subset. Vertical moves and the reading order share one test of what
 * stands on a line, so they agree on where lines begin.
 */
#include "platform/report/document.h"

#include "platform/report/units.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::report {

QStringView Page::textView(const Primitive &p) const
{
    if (p.kind != PrimitiveKind::Text)
        return {};
    // The view points into the page's text pool, so it must not outlive the page or a change to
    // the pool.
    return QStringView(m_textPool).mid(qsizetype(p.textOffset), qsizetype(p.textLength));
}

QString Page::text(const Primitive &p) const
{
    return textView(p).toString();
}

QStringList Page::texts() const
{
    QStringList out;
    for (const Primitive &p : m_items)
        if (p.kind == PrimitiveKind::Text)
            out << text(p);
    return out;
}

namespace {

std::vector<int> allOrOnly(const std::vector<FieldPlacement> &fields, const std::vector<int> *only)
{
    // Indices given by the caller are used unchecked and must be valid for the page's fields.
    if (only)
        return *only;
    std::vector<int> all(fields.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = int(i);
    return all;
}

double centreX(const FieldPlacement &f) { return f.x + f.w / 2.0; }
double centreY(const FieldPlacement &f) { return f.y + f.h / 2.0; }

// Two boxes stand on one line when their heights overlap by half the lower one.
bool sameLine(const FieldPlacement &a, const FieldPlacement &b)
{
    // Negative when the boxes are apart. With two boxes 10 high, tops at 0 and 5 overlap by 5 and
    // share a line; tops at 0 and 6 overlap by 4 and don't.
    const double overlap = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return overlap >= std::min(a.h, b.h) / 2.0;
}

bool overlapAcross(const FieldPlacement &a, const FieldPlacement &b)
{
    // Strict, so boxes that merely touch at an edge are not in the same column.
    return std::min(a.x + a.w, b.x + b.w) > std::max(a.x, b.x);
}

} // namespace

int Page::fieldAt(QPointF dots, const std::vector<int> *only) const
{
    int best = -1;
    double bestArea = std::numeric_limits<double>::max();
    for (const int i : allOrOnly(m_fields, only)) {
        const FieldPlacement &f = m_fields[size_t(i)];
        // Edges count as inside; where boxes of equal area meet, the first one examined wins.
        if (dots.x() < f.x || dots.x() > f.x + f.w || dots.y() < f.y || dots.y() > f.y + f.h)
            continue;
        const double area = double(f.w) * f.h;
        if (area < bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

std::vector<int> Page::readingOrder(const std::vector<int> *only) const
{
    std::vector<int> order = allOrOnly(m_fields, only);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return centreY(m_fields[size_t(a)]) < centreY(m_fields[size_t(b)]);
    });
    // Lines from the top: a box joins the line of the box that opened it when they share one.
    std::vector<std::pair<int, int>> lined; // (line, index)
    lined.reserve(order.size());
    int line = -1;
    int opener = -1;
    for (const int i : order) {
        // Compared with the opener, not the previous box, so that a staircase cannot chain into
        // one line: with heights of 10 and tops at 0, 4 and 8, the third overlaps the opener by
        // only 2 and starts a new line.
        if (opener < 0 || !sameLine(m_fields[size_t(opener)], m_fields[size_t(i)])) {
            ++line;
            opener = i;
        }
        lined.emplace_back(line, i);
    }
    std::stable_sort(lined.begin(), lined.end(), [this](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first < b.first;
        return m_fields[size_t(a.second)].x < m_fields[size_t(b.second)].x;
    });
    for (size_t k = 0; k < lined.size(); ++k)
        order[k] = lined[k].second;
    return order;
}

int Page::movedField(int from, FieldMove move, const std::vector<int> *only) const
{
    const std::vector<int> order = readingOrder(only);
    const auto at = std::find(order.begin(), order.end(), from);
    // A start outside the candidates, such as -1 for no selection, lands on the first field in
    // reading order, whatever the direction.
    if (at == order.end())
        return order.empty() ? -1 : order.front();
    switch (move) {
    case FieldMove::Left:
        return at == order.begin() ? -1 : *(at - 1);
    case FieldMove::Right:
        return at + 1 == order.end() ? -1 : *(at + 1);
    case FieldMove::Up:
    case FieldMove::Down:
        break;
    }
    const FieldPlacement &origin = m_fields[size_t(from)];
    const bool down = move == FieldMove::Down;
    // The same column first: the nearest box below (above) that overlaps the origin across.
    int best = -1;
    double bestDistance = std::numeric_limits<double>::max();
    for (const int i : order) {
        const FieldPlacement &f = m_fields[size_t(i)];
        if (i == from || sameLine(origin, f) || (centreY(f) > centreY(origin)) != down || !overlapAcross(origin, f))
            continue;
        const double distance = std::abs(centreY(f) - centreY(origin));
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (best >= 0)
        return best;
    // Else the nearest line in that direction, at the box closest across.
    int nearest = -1;
    for (const int i : order) {
        const FieldPlacement &f = m_fields[size_t(i)];
        if (i == from || sameLine(origin, f) || (centreY(f) > centreY(origin)) != down)
            continue;
        // On equal distances the earlier box in reading order stays.
        if (nearest < 0 || std::abs(centreY(f) - centreY(origin)) < std::abs(centreY(m_fields[size_t(nearest)]) - centreY(origin)))
            nearest = i;
    }
    if (nearest < 0)
        return -1;
    for (const int i : order) {
        const FieldPlacement &f = m_fields[size_t(i)];
        if (!sameLine(m_fields[size_t(nearest)], f))
            continue;
        // bestDistance is still at its maximum here, because the column search found nothing, so
        // it can now measure distances across.
        const double distance = std::abs(centreX(f) - centreX(origin));
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

QSizeF Document::paperSizeMm() const
{
    return QSizeF(dotsToMm(m_paper.width()), dotsToMm(m_paper.height()));
}

size_t Document::memoryUsage() const
{
    // Capacities rather than sizes, so reserved but unused room counts too; shared styles and
    // images are left out.
    size_t bytes = sizeof(Document) + m_pages.capacity() * sizeof(Page);
    for (const Page &p : m_pages) {
        bytes += p.primitives().capacity() * sizeof(Primitive);
        bytes += size_t(p.textPool().capacity()) * sizeof(QChar);
        bytes += p.bands().capacity() * sizeof(BandPlacement); // names are shared with the bands
        bytes += p.fields().capacity() * sizeof(FieldPlacement);
    }
    return bytes;
}

} // namespace platform::report
