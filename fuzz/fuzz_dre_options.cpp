// The batch front end's command line: any list of arguments. What it accepts must be a run the
// rest of the command can carry out as it stands.
#include "apps/dre/options.h"
#include "fuzz/fuzzinput.h"
#include "platform/dates/typeddate.h"

#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const QStringList args = in.texts();

    apps::dre::Options o;
    QString error;
    const bool ok = apps::dre::parseOptions(args, &o, &error);
    if (ok == !error.isEmpty())
        fuzz::broken("success and a message disagree", args.join(u' '));
    if (error.contains(u'\n') || error.contains(u'\r'))
        fuzz::broken("a message of more than one line", error);
    // What a message quotes of a value is its start and its length, however long the value.
    if (error.size() > 600)
        fuzz::broken("a message quoting a whole value", error.left(200));
    if (ok && !o.help) {
        if (o.companies.isEmpty())
            fuzz::broken("accepted without companies", args.join(u' '));
        for (int c : o.companies)
            if (c < 1)
                fuzz::broken("company code out of range", args.join(u' '));
        if (!o.from.isValid() || !o.to.isValid() || o.from > o.to)
            fuzz::broken("accepted a bad period", args.join(u' '));
        if (o.json.isEmpty() && o.pdf.isEmpty() && o.xlsx.isEmpty())
            fuzz::broken("accepted without an output", args.join(u' '));
        if (o.pdf == u"-" || o.xlsx == u"-")
            fuzz::broken("a binary output to standard output", args.join(u' '));
        try {
            apps::dre::optionColumns(o);
        } catch (const module::reports::income_statement::ColumnsRefused &) {
            fuzz::broken("accepted columns the period cannot give", args.join(u' '));
        }
    }

    // Each piece on its own through the two value parsers, against a plain reference.
    for (const QString &a : args) {
        const std::optional<QDate> d = platform::dates::readTypedDate(a);
        if (d && (a.size() < 6 || a.size() > 10))
            fuzz::broken("a date outside the six to ten characters of its forms", a);
        const std::optional<int> code = apps::dre::parseCompanyCode(a);
        bool refOk = false;
        const QString trimmed = QString(a).remove(u' ').remove(u'\t');
        const qlonglong ref = trimmed.toLongLong(&refOk);
        bool digitsOnly = !trimmed.isEmpty() && trimmed.size() == a.trimmed().size();
        for (const QChar c : trimmed)
            digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
        const bool refAccepts = refOk && digitsOnly && ref >= 1 && ref <= std::numeric_limits<int>::max();
        if (code.has_value() != refAccepts || (code && *code != ref))
            fuzz::broken("company code parser disagrees with the reference", a);
    }
    return 0;
}
