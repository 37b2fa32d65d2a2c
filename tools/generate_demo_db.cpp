// Fills a new database file with a made-up garment shop (core/db/demo_shop.h).
//
//   generate-demo-db --out PATH --scale demo|busy|stress [--seed N] [--years N]
//
// demo   a small, pretty shop for screenshots: the last three months, today
//        included
// busy   2,000 products, ~6,000 variants, 100,000 sales over three years
// stress 50,000 products, ~150,000 variants, 1,000,000 sales with ~3,000,000
//        lines and ~50,000 returns over five years
#include "core/db/demo_shop.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fills a new database file with a generated shop."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Database file to create."),
                                       QStringLiteral("PATH"));
    const QCommandLineOption scaleOption(QStringLiteral("scale"), QStringLiteral("demo, busy or stress."),
                                         QStringLiteral("SCALE"), QStringLiteral("demo"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("N"),
                                        QStringLiteral("1"));
    const QCommandLineOption yearsOption(QStringLiteral("years"),
                                         QStringLiteral("Years of sales history (default: 3 months for demo, 3 years "
                                                        "for busy, 5 years for stress)."),
                                         QStringLiteral("N"));
    parser.addOptions({outOption, scaleOption, seedOption, yearsOption});
    parser.process(app);

    // --out has no default, so leaving it out gives an empty string and exit code 2. Argument
    // mistakes return 2, while failures during writing return 1.
    const QString out = parser.value(outOption);
    if (out.isEmpty()) {
        std::fprintf(stderr, "--out PATH is required\n");
        return 2;
    }
    // scaleNamed returns null for a name it does not know. When --scale is absent, the default
    // "demo" is looked up.
    const demoShop::Scale* scale = demoShop::scaleNamed(parser.value(scaleOption));
    if (!scale) {
        std::fprintf(stderr, "unknown scale: %s (demo, busy or stress)\n", qPrintable(parser.value(scaleOption)));
        return 2;
    }
    bool seedOk = false;
    // When --seed is absent, the seed defaults to 1. Text that does not convert to a whole number
    // leaves seedOk false.
    const quint64 seed = parser.value(seedOption).toULongLong(&seedOk);
    if (!seedOk) {
        std::fprintf(stderr, "--seed takes a whole number\n");
        return 2;
    }
    // Without --years, the scale's own day count is used. With it, each year counts as 365 days
    // and leap days are ignored: --years 3 gives 1095 days.
    int days = scale->days;
    if (parser.isSet(yearsOption)) {
        bool yearsOk = false;
        const int years = parser.value(yearsOption).toInt(&yearsOk);
        // The range of 1 to 50 caps the history at 18,250 days.
        if (!yearsOk || years < 1 || years > 50) {
            std::fprintf(stderr, "--years takes a whole number from 1 to 50\n");
            return 2;
        }
        days = years * 365;
    }

    try {
        QElapsedTimer timer;
        timer.start();
        // Each progress line is printed and flushed straight away, so it shows up even when stdout
        // is a pipe or a file.
        const demoShop::Written w = demoShop::write(out, *scale, days, seed, [](const QString& line) {
            std::printf("%s\n", qPrintable(line));
            std::fflush(stdout);
        });
        // The line count is cast to long long so that it matches %lld whatever type the count has.
        std::printf("%d products, %d variants, %d customers, %d suppliers, %d sales with %lld lines, "
                    "%d returns, %d debts, %d deliveries\n",
                    w.products, w.variants, w.customers, w.suppliers, w.sales, static_cast<long long>(w.lines),
                    w.returns, w.debts, w.deliveries);
        // The elapsed milliseconds are divided by 1000.0 to give seconds with one decimal: 12,345
        // ms prints as 12.3 s.
        std::printf("written %s in %.1f s\n", qPrintable(out), timer.elapsed() / 1000.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
