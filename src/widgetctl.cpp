// brimlet-widgetctl: the widget classifier and the unit converter on the command line, for
// trying questions out and for scripts. Prints JSON on standard output.

#include "Widgets/Payloads/UnitConverter.h"
#include "Widgets/StructuredWidgetIntent.h"

#include "Platform/JsonCoding.h"
#include "Platform/NumberFormat.h"

#include <QString>
#include <QStringList>
#include <cstdio>

namespace {

enum ExitCode {
    Success = 0,
    NoResult = 1, // no widget question, or units that cannot be converted
    UsageError = 2,
};

constexpr char Usage[]
    = "Usage: brimlet-widgetctl classify QUESTION...\n"
      "       brimlet-widgetctl convert VALUE FROM [to] TO\n"
      "\n"
      "classify  Prints the widget lookup the question asks for as JSON, or null when it is no\n"
      "          widget question. The words of QUESTION are joined with spaces.\n"
      "convert   Converts VALUE between two units (temperature, length, mass, volume; English or\n"
      "          Russian words, e.g. \"10 km mi\", \"100 °F to C\", \"2 фунта в кг\") and prints "
      "the\n"
      "          unit card's data as JSON.\n"
      "\n"
      "Exit status: 0 on success, 1 when the question is no widget question or the units cannot\n"
      "be converted, 2 on a usage error.\n";

void print(FILE *stream, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

int usageError(const QString &message)
{
    print(stderr, "brimlet-widgetctl: " + message.toUtf8() + "\n\n" + Usage);
    return UsageError;
}

int classify(const QStringList &words)
{
    if (words.isEmpty())
        return usageError(u"classify needs a question"_qs);
    const auto intent = StructuredWidgetIntent::classify(words.join(u' '));
    const QJsonValue json = intent ? QJsonValue(intent->toJson()) : QJsonValue(QJsonValue::Null);
    print(stdout, JsonCoding::pretty(json) + "\n");
    return intent ? Success : NoResult;
}

int convert(QStringList arguments)
{
    // The separator the classifier also understands may stand between the units.
    static const QStringList separators = {u"to"_qs, u"into"_qs, u"в"_qs, u"->"_qs, u"→"_qs};
    if (arguments.size() == 4 && separators.contains(arguments.at(2).toLower()))
        arguments.removeAt(2);
    if (arguments.size() != 3)
        return usageError(u"convert needs VALUE FROM TO"_qs);

    QString number = arguments.at(0);
    number.replace(u',', u'.');
    const auto value = NumberFormat::parseDouble(number);
    if (!value)
        return usageError(u"not a finite number: %1"_qs.arg(arguments.at(0)));

    const UnitConverter::Result result
        = UnitConverter::convert(*value, arguments.at(1), arguments.at(2));
    if (!result) {
        print(stderr,
              "brimlet-widgetctl: " + UnitConverter::errorText(result.error).toUtf8() + "\n");
        return NoResult;
    }
    print(stdout, JsonCoding::pretty(result.payload->toJson()) + "\n");
    return Success;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (arguments.isEmpty())
        return usageError(u"missing command"_qs);

    const QString command = arguments.takeFirst();
    if (command == u"-h" || command == u"--help" || command == u"help") {
        print(stdout, Usage);
        return Success;
    }
    if (command == u"classify")
        return classify(arguments);
    if (command == u"convert")
        return convert(arguments);
    return usageError(u"unknown command: %1"_qs.arg(command));
}
