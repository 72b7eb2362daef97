#pragma once

// Reads a fuzzer's bytes as a few small choices followed by texts separated by NUL bytes.

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

class Input
{
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    uint8_t byte()
    {
        return m_pos < m_size ? m_data[m_pos++] : 0;
    }
    // The text up to the next NUL (or the end), as UTF-8 with invalid bytes replaced.
    QString text()
    {
        const size_t start = m_pos;
        while (m_pos < m_size && m_data[m_pos] != 0)
            ++m_pos;
        const QString out = QString::fromUtf8(reinterpret_cast<const char *>(m_data + start), qsizetype(m_pos - start));
        if (m_pos < m_size)
            ++m_pos;
        return out;
    }
    QStringList texts()
    {
        QStringList out;
        while (!atEnd())
            out << text();
        return out;
    }
    bool atEnd() const { return m_pos >= m_size; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// The locales the suite meets: "," and "." as decimal separator, and one with a non-ASCII
// group separator.
inline QLocale locale(uint8_t choice)
{
    switch (choice % 4) {
    case 0: return QLocale(QLocale::Portuguese, QLocale::Brazil);
    case 1: return QLocale(QLocale::English, QLocale::UnitedStates);
    case 2: return QLocale(QLocale::French, QLocale::France);
    default: return QLocale::c();
    }
}

// A broken invariant is a finding: say which and stop, so the fuzzer keeps the input.
[[noreturn]] inline void broken(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "invariant broken: %s [%s]\n", what, qPrintable(detail));
    std::abort();
}

} // namespace fuzz
