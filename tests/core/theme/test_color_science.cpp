// Colour science: CAM16 correlates, HCT round trips and the solver, tonal
// palettes and the tonal-spot scheme roles. Reference values come from the
// published Material colour utilities and are kept under tests/data/color.
#include "core/theme/material_color/cam16.h"
#include "core/theme/material_color/dynamic_scheme.h"
#include "core/theme/material_color/hct.h"
#include "core/theme/material_color/tonal_palette.h"
#include "support/source_paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace materialcolor;

namespace
{

QString dataPath(const QString& name)
{
    const QByteArray root = qgetenv("SORVAN_TEST_DATA");
    const QString base =
        root.isEmpty() ? QStringLiteral(SORVAN_SOURCE_ASSETS "/../tests/data") : QString::fromLocal8Bit(root);
    return base + QStringLiteral("/color/") + name;
}

// The data lines of a reference file, comments dropped.
std::vector<QStringList> readTable(const QString& name)
{
    QFile file(dataPath(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ADD_FAILURE() << "cannot open " << file.fileName().toStdString();
        return {};
    }
    std::vector<QStringList> rows;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        rows.push_back(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    }
    return rows;
}

std::string hex(Argb argb)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", unsigned(argb & 0xFFFFFFu));
    return text;
}

Argb parseHex(QString text)
{
    text.remove(QLatin1Char('#'));
    return 0xFF000000u | text.toUInt(nullptr, 16);
}

struct CamCase
{
    Argb argb;
    double hue, chroma, j, q, m, s, tone;
};

// Reference correlates under the standard viewing conditions. White and grey
// keep a little chroma: CAM16 does not adapt fully to the display white.
const CamCase kCamCases[] = {
    {0xFFFF0000, 27.4082, 113.3579, 46.4452, 105.9888, 89.4941, 91.8898, 53.2329},
    {0xFF00FF00, 142.1399, 108.4101, 79.3316, 138.5200, 85.5879, 78.6049, 87.7370},
    {0xFF0000FF, 282.7882, 87.2307, 25.4656, 78.4814, 68.8671, 93.6748, 32.3026},
    {0xFFFFFFFF, 209.4920, 2.8690, 100.0000, 155.5212, 2.2651, 12.0683, 100.0000},
    {0xFF000000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000},
    {0xFF808080, 209.4938, 1.8960, 43.4725, 102.5409, 1.4969, 12.0822, 53.5850},
    {0xFF1E88E5, 256.2724, 58.8819, 45.2098, 104.5697, 46.4862, 66.6744, 55.6258},
    {0xFF6C5CE7, 290.5363, 67.4826, 38.8963, 96.9937, 53.2764, 74.1132, 47.7673},
    {0xFFFFEB3B, 104.0080, 62.2655, 88.5774, 146.3696, 49.1575, 57.9522, 92.1283},
    {0xFF37474F, 228.4315, 13.5162, 21.1684, 71.5540, 10.6708, 38.6173, 29.1159},
    {0xFF0A0A0A, 209.4956, 0.5466, 4.1659, 31.7428, 0.4315, 11.6598, 2.7417},
};

} // namespace

TEST(Cam16, CorrelatesMatchReference)
{
    for (const CamCase& c : kCamCases) {
        SCOPED_TRACE(hex(c.argb));
        const Cam16 cam = Cam16::fromArgb(c.argb);
        EXPECT_NEAR(cam.hue, c.hue, 1e-3);
        EXPECT_NEAR(cam.chroma, c.chroma, 1e-3);
        EXPECT_NEAR(cam.j, c.j, 1e-3);
        EXPECT_NEAR(cam.q, c.q, 1e-3);
        EXPECT_NEAR(cam.m, c.m, 1e-3);
        EXPECT_NEAR(cam.s, c.s, 1e-3);
        const Hct hct = Hct::fromArgb(c.argb);
        EXPECT_NEAR(hct.tone(), c.tone, 1e-3);
        EXPECT_NEAR(hct.hue(), c.hue, 1e-3);
        EXPECT_NEAR(hct.chroma(), c.chroma, 1e-3);
    }
}

// Every colour of a grid through the sRGB cube survives both CAM16 J/C/h and
// HCT and comes back as the same 8-bit colour.
TEST(Cam16, RoundTripsThroughJchAndHct)
{
    int failures = 0;
    for (int r = 0; r < 256; r += 15) {
        for (int g = 0; g < 256; g += 15) {
            for (int b = 0; b < 256; b += 15) {
                const Argb argb = argbFromRgb(r, g, b);
                const Cam16 cam = Cam16::fromArgb(argb);
                const Argb viaCam = Cam16::fromJch(cam.j, cam.chroma, cam.hue).toArgb();
                const Hct hct = Hct::fromArgb(argb);
                const Argb viaHct = Hct::from(hct.hue(), hct.chroma(), hct.tone()).toArgb();
                if ((viaCam != argb || viaHct != argb) && ++failures <= 10) {
                    ADD_FAILURE() << hex(argb) << " came back as " << hex(viaCam) << " (J/C/h) and " << hex(viaHct)
                                  << " (HCT)";
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// Whatever hue and chroma are asked for, the solver keeps the tone, and gives
// a grey for zero chroma and the extremes of tone.
TEST(HctSolver, KeepsToneAndGreys)
{
    for (int hue = 0; hue < 360; hue += 15) {
        for (double chroma : {0.0, 10.0, 48.0, 120.0, 300.0}) {
            for (int tone = 0; tone <= 100; tone += 5) {
                const Hct hct = Hct::from(hue, chroma, tone);
                EXPECT_NEAR(hct.tone(), tone, 0.5) << "hue " << hue << " chroma " << chroma;
                if (chroma == 0.0 || tone == 0 || tone == 100) {
                    const Argb argb = hct.toArgb();
                    EXPECT_TRUE(redOf(argb) == greenOf(argb) && greenOf(argb) == blueOf(argb))
                        << hex(argb) << " at hue " << hue << " tone " << tone;
                }
            }
        }
    }
    // A reachable request keeps its hue and chroma.
    const Hct blue = Hct::from(256.0, 36.0, 40.0);
    EXPECT_NEAR(blue.hue(), 256.0, 1.0);
    EXPECT_NEAR(blue.chroma(), 36.0, 1.0);
    // An unreachable chroma gives the most colourful colour of that hue and tone.
    const Hct vivid = Hct::from(27.4082, 300.0, 53.2329);
    EXPECT_EQ(hex(vivid.toArgb()), "#ff0000");
}

TEST(TonalPalette, TonesMatchReference)
{
    const std::vector<int> tones = {0, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95, 98, 99, 100};
    const auto rows = readTable(QStringLiteral("tonal_palettes.txt"));
    ASSERT_FALSE(rows.empty());
    for (const QStringList& row : rows) {
        ASSERT_EQ(row.size(), qsizetype(2 + tones.size()));
        const TonalPalette palette(row[0].toDouble(), row[1].toDouble());
        for (size_t i = 0; i < tones.size(); ++i) {
            EXPECT_EQ(hex(palette.tone(tones[i])), hex(parseHex(row[int(2 + i)])))
                << "hue " << row[0].toStdString() << " chroma " << row[1].toStdString() << " tone " << tones[i];
        }
    }
}

// Every role of the tonal-spot scheme, light and dark, for the shop's usual
// accents, extremes (black, white, grey, pure yellows) and random seeds.
TEST(TonalSpotScheme, RolesMatchReference)
{
    std::map<std::string, Role> byName;
    for (int r = 0; r < kRoleCount; ++r) {
        byName[roleName(Role(r))] = Role(r);
    }
    const auto rows = readTable(QStringLiteral("tonal_spot_schemes.txt"));
    std::set<std::string> seeds;
    for (const QStringList& row : rows) {
        ASSERT_GE(row.size(), 3);
        const std::string seed = row[0].toStdString();
        const bool dark = row[1] == QLatin1String("1");
        seeds.insert(seed);
        const DynamicScheme scheme = DynamicScheme::tonalSpot(parseHex(row[0]), dark);
        int checked = 0;
        for (int i = 2; i < row.size(); ++i) {
            const QStringList pair = row[i].split(QLatin1Char('='));
            ASSERT_EQ(pair.size(), 2);
            const auto role = byName.find(pair[0].toStdString());
            ASSERT_NE(role, byName.end()) << pair[0].toStdString();
            EXPECT_EQ(hex(scheme.color(role->second)), hex(parseHex(pair[1])))
                << "seed " << seed << (dark ? " dark " : " light ") << pair[0].toStdString();
            ++checked;
        }
        EXPECT_EQ(checked, kRoleCount) << seed;
    }
    for (const char* wanted : {"1e88e5", "e53935", "6c5ce7", "2e7d32", "fb8c00", "37474f"}) {
        EXPECT_EQ(seeds.count(wanted), 1u) << wanted;
    }
}

// The accents the shop is known to pick, checked by hand against the
// published scheme generator.
TEST(TonalSpotScheme, KnownPrimaries)
{
    struct Case
    {
        Argb seed;
        bool dark;
        const char* primary;
    };
    const Case cases[] = {
        {0xFF1E88E5, false, "#39608f"},
        {0xFF1E88E5, true, "#a3c9fe"},
        {0xFFE53935, false, "#904a44"},
        {0xFFE53935, true, "#ffb4ac"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(DynamicScheme::tonalSpot(c.seed, c.dark).color(Role::Primary)), c.primary) << hex(c.seed);
    }
}
