// brimlet-widgetctl: the widget classifier, the unit converter and the widget tool on the
// command line, for trying questions out and for scripts. Prints JSON on standard output.

#include "Widgets/AskWidgetToolExecutor.h"
#include "Widgets/Payloads/UnitConverter.h"
#include "Widgets/Payloads/WidgetEndpoints.h"
#include "Widgets/Providers/DefaultWidgetProviders.h"
#include "Widgets/StructuredWidgetIntent.h"
#include "Widgets/StructuredWidgetRouter.h"

#include "Platform/Files/JsonCoding.h"
#include "Platform/Text/NumberFormat.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace {

// Unscoped, so the values convert to the int that the commands and main return. The numbers are
// the exit status Usage promises, so scripts depend on them.
enum ExitCode {
    Success = 0,
    NoResult = 1, // no widget question, units that cannot be converted, a failed tool call
    UsageError = 2,
};

constexpr char Usage[]
    = "Usage: brimlet-widgetctl classify QUESTION...\n"
      "       brimlet-widgetctl convert VALUE FROM [to] TO\n"
      "       brimlet-widgetctl tool TOOL_INPUT_JSON\n"
      "\n"
      "classify  Prints the widget lookup the question asks for as JSON, or null when it is no\n"
      "          widget question. The words of QUESTION are joined with spaces.\n"
      "convert   Converts VALUE between two units (temperature, length, mass, volume; English or\n"
      "          Russian words, e.g. \"10 km mi\", \"100 °F to C\", \"2 фунта в кг\") and prints "
      "the\n"
      "          unit card's data as JSON.\n"
      "tool      Runs one attach_structured_widget call with the given input, e.g.\n"
      "          '{\"kind\":\"unit\",\"query\":\"100 C to F\"}', as the model's call would run,\n"
      "          against the services of BRIMLET_WIDGET_ENDPOINTS when set. Prints the result\n"
      "          sent back to the model on one line, then the card as JSON when there is one.\n"
      "\n"
      "Exit status: 0 on success, 1 when the question is no widget question, the units cannot\n"
      "be converted or the tool call fails, 2 on a usage error.\n";

// Writes exactly the bytes given and adds no newline, so callers append their own.
void print(FILE *stream, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

// Goes to stderr, so standard output carries nothing but results. Returns the status, which lets a
// caller report and leave in one return statement.
int usageError(const QString &message)
{
    print(stderr, "brimlet-widgetctl: " + message.toUtf8() + "\n\n" + Usage);
    return UsageError;
}

int classify(const QStringList &words)
{
    if (words.isEmpty())
        return usageError(u"classify needs a question"_qs);
    // Joining makes quoting optional: `classify 100 C to F` and `classify "100 C to F"` ask the
    // same question.
    const auto intent = StructuredWidgetIntent::classify(words.join(u' '));
    // Both branches are QJsonValue so the conditional has one type. Without an intent the output
    // is still valid JSON, null, and the status is 1.
    const QJsonValue json = intent ? QJsonValue(intent->toJson()) : QJsonValue(QJsonValue::Null);
    print(stdout, JsonCoding::pretty(json) + "\n");
    return intent ? Success : NoResult;
}

// Takes the list by value because it may remove the separator from it.
int convert(QStringList arguments)
{
    // The separator the classifier also understands may stand between the units.
    static const QStringList separators = {u"to"_qs, u"into"_qs, u"в"_qs, u"->"_qs, u"→"_qs};
    // Looked for only among four arguments: `10 km to mi` becomes `10 km mi`. Four arguments with
    // another third word keep their length and fail the count check below.
    if (arguments.size() == 4 && separators.contains(arguments.at(2).toLower()))
        arguments.removeAt(2);
    if (arguments.size() != 3)
        return usageError(u"convert needs VALUE FROM TO"_qs);

    // A comma counts as a decimal mark, so `2,5` is parsed as 2.5. The error message quotes the
    // argument as typed.
    QString number = arguments.at(0);
    number.replace(u',', u'.');
    const auto value = NumberFormat::parseDouble(number);
    if (!value)
        return usageError(u"not a finite number: %1"_qs.arg(arguments.at(0)));

    const UnitConverter::Result result
        = UnitConverter::convert(*value, arguments.at(1), arguments.at(2));
    // The arguments were well formed here, so units that do not convert give status 1 without the
    // usage text.
    if (!result) {
        print(stderr,
              "brimlet-widgetctl: " + UnitConverter::errorText(result.error).toUtf8() + "\n");
        return NoResult;
    }
    print(stdout, JsonCoding::pretty(result.payload->toJson()) + "\n");
    return Success;
}

int tool(const QStringList &arguments)
{
    if (arguments.size() != 1)
        return usageError(u"tool needs the tool input as one JSON argument"_qs);
    // Declared before the executor that is built on it, so it is destroyed after it.
    StructuredWidgetRouter router(DefaultWidgetProviders::make(WidgetEndpoints::shared()));
    AskWidgetToolExecutor executor(router);
    // The input is handed over unparsed. The id can be a constant because each run makes a single
    // call.
    const LLMToolCall call {u"widgetctl"_qs, AskWidgetToolExecutor::ToolName, arguments.first()};
    // Blocks in a local event loop until the coroutine finishes, which relies on the application
    // object made in main.
    const AskWidgetToolExecutor::Outcome outcome = QCoro::waitFor(executor.execute(call));
    // Printed for a failed call too, so scripts have to tell failure by the exit status.
    print(stdout, outcome.resultJSON.toUtf8() + "\n");
    if (outcome.card)
        print(stdout, JsonCoding::pretty(outcome.card->toJson()) + "\n");
    return outcome.isError ? NoResult : Success;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv); // the tool's fetches need an event loop
    QStringList arguments;
    // Runs after the application object is built, since Qt may take its own options out of argv.
    // Decoding by locale keeps Cyrillic words and the degree sign readable.
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Has to come before takeFirst, which needs a list that is not empty.
    if (arguments.isEmpty())
        return usageError(u"missing command"_qs);

    const QString command = arguments.takeFirst();
    // Requested help is a result: standard output and status 0, while the same text after a
    // mistake goes to stderr with status 2.
    if (command == u"-h" || command == u"--help" || command == u"help") {
        print(stdout, Usage);
        return Success;
    }
    if (command == u"classify")
        return classify(arguments);
    if (command == u"convert")
        return convert(arguments);
    if (command == u"tool")
        return tool(arguments);
    return usageError(u"unknown command: %1"_qs.arg(command));
}
