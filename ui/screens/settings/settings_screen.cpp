/*
 * Builds the settings page as one long KitForm column of cards through SettingsColumn, in a fixed
 * order: shop (ShopFields), look, printer, DatabaseSection, manual backup and restore, then the
 * scheduled backup, with the save button kept outside the scroll. Fields are filled once from the
 * store at construction; refreshFromStore redraws only the theme and accent widgets, so text being
 * typed is kept. save gathers ShopFields' changes, the address, commission and printer card, then
 * the database section, and a changed database target goes through saveWithDatabase, which
 * confirms the server and keeps its password before saving. The theme, the colour and the backup
 * plan are stored as soon as they are chosen, not through save.
 */
#include "ui/screens/settings/settings_screen.h"

#include "core/base/helpers.h"
#include "core/base/number_input.h"
#include "core/db/backup_service.h"
#include "core/db/database_service.h"
#include "core/db/restore_error.h"
#include "core/documents/image_service.h"
#include "core/documents/pdf_service.h"
#include "core/printing/printer_service.h"
#include "core/printing/thermal_receipt.h"
#include "core/settings/credential_store.h"
#include "core/settings/settings_service.h"
#include "core/theme/icons.h"
#include "ui/kit/backup_state_line.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/drop_down.h"
#include "ui/kit/failure_reason.h"
#include "ui/kit/file_dialogs.h"
#include "ui/kit/form.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/switch.h"
#include "ui/kit/text_field.h"
#include "ui/kit/text_label.h"
#include "ui/screens/settings/database_section.h"
#include "ui/screens/settings/settings_column.h"
#include "ui/screens/settings/shop_fields.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <cmath>
#include <cstdio>

namespace
{

// The colour at index i closes the picker with 100 + i, clear of QDialog's Rejected (0) and
// Accepted (1).
constexpr int kColorChosen = 100; // result code of the first colour circle

constexpr Qt::Alignment kLeadingEdge = SettingsColumn::kLeadingEdge;

const QString kBackupDone = QStringLiteral("تم إنشاء النسخة الاحتياطية بنجاح");
// Followed by the reason when shown.
const QString kBackupFailed = QStringLiteral("فشل النسخ الاحتياطي: ");
const QString kNoBackupFolder = QStringLiteral("لم يتم اختيار مجلد بعد");

// The times of day offered for the scheduled copy, every half hour.
constexpr int kTimeStepMinutes = 30;
// The counts of copies offered.
constexpr int kKeepChoices[] = {3, 5, 7, 10, 14, 30, 60, 90};

const QString kNetworkHint = QStringLiteral("192.168.1.50:9100");
const QString kDeviceHint = QStringLiteral("/dev/usb/lp0");

// The paper widths offered, in dots, with the words the list shows; each
// starts with a word so that it reads right to left.
QList<std::pair<int, QString>> widthChoices()
{
    // The data is the width in dots; showPrinter falls back to the first entry when the stored
    // width is not in this list.
    return {
        {576, QStringLiteral("ورق 80 مم — 576 نقطة")},
        {512, QStringLiteral("ورق 80 مم — 512 نقطة")},
        {384, QStringLiteral("ورق 58 مم — 384 نقطة")},
    };
}

// A round button filled with a colour: the settings row's accent circle (a
// light ring and a palette icon) and the picker's choices (a ring and a check
// mark on the chosen one). Its accessible name carries the colour.
class ColorCircle : public QAbstractButton
{
public:
    // Fixed square size so the painted circle stays round; strong focus lets the keyboard reach
    // it.
    ColorCircle(const QColor& color, int diameter, QWidget* parent = nullptr)
        : QAbstractButton(parent)
        , m_color(color)
        , m_diameter(diameter)
    {
        setFixedSize(diameter, diameter);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

    void setColor(const QColor& color)
    {
        m_color = color;
        update();
    }
    QColor color() const { return m_color; }
    void setRing(const QColor& ring)
    {
        m_ring = ring;
        update();
    }
    void setIconName(const QString& name)
    {
        m_icon = name;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the antialiased edge inside the widget.
        QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The ring is a full disc, and the colour disc is then drawn 3 px smaller, leaving a 3 px
        // band of ring around it.
        if (m_ring.isValid()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_ring);
            painter.drawEllipse(circle);
            circle.adjust(3, 3, -3, -3);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(circle);
        if (!m_icon.isEmpty()) {
            // The icon is 45% of the diameter, centred: 42 gives about 18.9 px.
            const qreal glyph = m_diameter * 0.45;
            const QRectF iconRect(rect().center().x() - glyph / 2 + 0.5, rect().center().y() - glyph / 2 + 0.5, glyph,
                                  glyph);
            Icons::paint(painter, iconRect, m_icon, IconStyle::Round, Qt::white);
        }
        // Focus is a dotted outline in the theme's primary colour, 1 px inside the edge.
        if (hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Kit::theme().scheme().primary, 1.5, Qt::DotLine));
            painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

private:
    QColor m_color;
    QColor m_ring;
    QString m_icon;
    int m_diameter = 42;
};

} // namespace

SettingsScreen::SettingsScreen(const AppContext& context, QWidget* parent)
    : Page(QStringLiteral("الإعدادات"), parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("settingsScreen"));

    m_form = new KitForm(this);
    m_form->setObjectName(QStringLiteral("settingsContent"));
    m_form->columnWidget()->setObjectName(QStringLiteral("settingsColumn"));
    m_form->column()->setSpacing(12);
    // The cards appear in the order they are built; buildShopCard must come before buildLookCard,
    // which adds currency and tax through m_shop.
    SettingsColumn column(m_form);
    buildShopCard(column);
    buildLookCard(column);
    buildPrinterCard(column);
    // The section is parented to this screen and shows its messages on it.
    m_database = new DatabaseSection(m_context, this);
    m_database->build(column);
    buildDataCard(column);
    buildScheduleCard(column);

    // The stretch keeps the cards at the top when the column is shorter than the view.
    column.layout()->addStretch(1);

    // Saving stays in sight below the long column.
    m_saveButton =
        new KitButton(QStringLiteral("حفظ الإعدادات"), QStringLiteral("save"), KitButton::Variant::Filled, this);
    // The save button is kept outside the scroll area, so it stays visible.
    m_saveButton->setObjectName(QStringLiteral("saveSettingsButton"));
    m_saveButton->setFixedHeight(52);
    connect(m_saveButton, &QAbstractButton::clicked, this, [this] { save(); });
    QWidget* body = m_form->makeBodyWithActions({m_saveButton});
    body->findChild<QScrollArea*>()->setObjectName(QStringLiteral("settingsScroll"));
    setBody(body);
    // Submitting the form saves just like the button.
    connect(m_form, &KitForm::submitted, this, [this] { save(); });

    // The fields start from the stored values; later changes of the store do
    // not overwrite what the user is typing.
    m_shop->showStored();
    // The commission is stored as a number and shown through formatRate.
    m_address->setText(store().get(settings::kStoreAddress));
    m_commission->setText(formatRate(store().get(settings::kCommissionRate)));
    showPrinter(store().printer());
    showBackupPlan();
    // The backup service's state changes redraw the scheduled-backup card.
    connect(&m_context.backups, &BackupService::stateChanged, this, &SettingsScreen::showBackupPlan);

    // Run once now, then again on every theme change and every store change.
    refreshFromStore();
    Kit::onThemeChanged(this, [this] { refreshFromStore(); });
    connect(&store(), &SettingsService::changed, this, &SettingsScreen::refreshFromStore);
}

void SettingsScreen::buildShopCard(SettingsColumn& column)
{
    Card* shop = ShopFields::addSection(column);
    m_shop = new ShopFields(m_context, this);
    m_storeName = m_shop->addName(column, shop);
    m_phone = m_shop->addPhone(column, shop);
    // The address field is added by the column between ShopFields' phone and logo.
    m_address = column.field(shop, QStringLiteral("العنوان"), QStringLiteral("location_on"), "addressField");
    m_shop->addLogo(shop);
}

void SettingsScreen::buildLookCard(SettingsColumn& column)
{
    Card* look = column.section(QStringLiteral("الواجهة والعملة"));
    m_themeIcon = new IconView(QStringLiteral("light_mode"), 22, QColor(), look);
    m_themeIcon->setTile(42, 0.12, 12);
    QHBoxLayout* themeRow = SettingsColumn::settingRow(look, m_themeIcon, QStringLiteral("المظهر"),
                                                       QStringLiteral("الوضع النهاري أو الليلي"));
    m_themeSwitch = new Switch(QStringLiteral("المظهر"), look);
    m_themeSwitch->setObjectName(QStringLiteral("themeSwitch"));
    themeRow->addWidget(m_themeSwitch);
    // Toggling stores the mode at once, not through save.
    connect(m_themeSwitch, &QAbstractButton::toggled, this, [this](bool on) { setThemeMode(on); });

    m_paletteIcon = new IconView(QStringLiteral("palette"), 22, QColor(), look);
    m_paletteIcon->setTile(42, 0.10, 12);
    QHBoxLayout* colorRow = SettingsColumn::settingRow(look, m_paletteIcon, QStringLiteral("لون التطبيق"), QString());
    // Starts with the current accent; refreshFromStore keeps it updated afterwards.
    auto* colorButton = new ColorCircle(accentColor(), 42, look);
    colorButton->setObjectName(QStringLiteral("colorButton"));
    colorButton->setRing(QColor(0xE0, 0xE0, 0xE0));
    colorButton->setIconName(QStringLiteral("palette"));
    colorButton->setAccessibleName(QStringLiteral("لون التطبيق"));
    colorButton->setToolTip(QStringLiteral("لون التطبيق"));
    m_colorButton = colorButton;
    colorRow->addWidget(colorButton);
    connect(colorButton, &QAbstractButton::clicked, this, [this] { pickColor(); });

    // Currency and tax come from ShopFields but sit in this card.
    m_currency = m_shop->addCurrency(column, look);
    m_tax = m_shop->addTax(column, look);
    m_commission = column.field(look, QStringLiteral("نسبة عمولة البائعين (%)"), QString(), "commissionField");
    m_commission->setHint(QStringLiteral("مثال: 5"));
    m_commission->setKeyboard(TextField::Keyboard::Number);
}

void SettingsScreen::buildPrinterCard(SettingsColumn& column)
{
    Card* printer = column.section(QStringLiteral("الطابعة"));
    m_printerKind = new DropDown(QStringLiteral("طابعة الإيصالات"), QStringLiteral("print"), printer);
    m_printerKind->setObjectName(QStringLiteral("printerKindChoice"));
    // Each item holds its PrinterConfig::Kind as int data.
    m_printerKind->addItem(QStringLiteral("لا توجد طابعة"), int(PrinterConfig::Kind::None));
    m_printerKind->addItem(QStringLiteral("طابعة شبكة"), int(PrinterConfig::Kind::Network));
    m_printerKind->addItem(QStringLiteral("طابعة النظام"), int(PrinterConfig::Kind::Queue));
    m_printerKind->addItem(QStringLiteral("منفذ جهاز"), int(PrinterConfig::Kind::Device));
    printer->contentLayout()->addWidget(m_printerKind);
    connect(m_printerKind, &DropDown::currentIndexChanged, this, [this] { refreshPrinterKind(); });

    m_printerAddress =
        column.field(printer, QStringLiteral("عنوان الطابعة"), QStringLiteral("link"), "printerAddressField");
    // The rule follows whichever kind is chosen when validation runs, so changing the kind changes
    // what is refused.
    m_printerAddress->setValidator(
        [this](const QString& text) { return printerAddressProblem(chosenPrinterKind(), text); });
    // Refused as it is typed, not only when saving.
    connect(m_printerAddress, &TextField::textChanged, this, [this](const QString& text) {
        // While typing, blank text is never flagged; an empty address is only refused when
        // validate runs in printerFromCard.
        m_printerAddress->setValidationMessage(
            text.trimmed().isEmpty() ? QString() : printerAddressProblem(chosenPrinterKind(), text));
    });

    m_printerQueue = new DropDown(QStringLiteral("طابعة النظام"), QStringLiteral("print"), printer);
    m_printerQueue->setObjectName(QStringLiteral("printerQueueChoice"));
    printer->contentLayout()->addWidget(m_printerQueue);

    m_printerWidth = new DropDown(QStringLiteral("عرض الورق"), QStringLiteral("straighten"), printer);
    m_printerWidth->setObjectName(QStringLiteral("printerWidthChoice"));
    for (const auto& [dots, label] : widthChoices())
        m_printerWidth->addItem(label, dots);
    printer->contentLayout()->addWidget(m_printerWidth);
    // m_printerOptions collects the widgets that refreshPrinterKind disables for the no-printer
    // kind: the width, the three switches and the test button.
    m_printerOptions << m_printerWidth;

    // Captures by reference; it is only called within this function.
    auto switchRow = [&](const QString& title, const QString& note, const char* name) {
        QHBoxLayout* row = SettingsColumn::settingRow(printer, nullptr, title, note);
        auto* toggle = new Switch(title, printer);
        toggle->setObjectName(QString::fromLatin1(name));
        row->addWidget(toggle);
        m_printerOptions << toggle;
        return toggle;
    };
    m_autoPrint = switchRow(QStringLiteral("طباعة الإيصال بعد كل بيع"),
                            QStringLiteral("يطبع الإيصال تلقائياً بعد حفظ البيع"), "autoPrintSwitch");
    m_cut = switchRow(QStringLiteral("قص الورق"), QStringLiteral("يقص الورق بعد كل إيصال"), "cutSwitch");
    m_drawerForCash = switchRow(QStringLiteral("فتح الدرج للبيع النقدي"),
                                QStringLiteral("يفتح درج النقود بعد البيع النقدي"), "drawerForCashSwitch");

    QHBoxLayout* testRow = SettingsColumn::settingRow(printer, nullptr, QStringLiteral("صفحة اختبار"),
                                                      QStringLiteral("تجربة الطابعة بالإعدادات المعروضة"));
    m_testPageButton = new KitButton(QStringLiteral("طباعة صفحة اختبار"), KitButton::Variant::Outlined, printer);
    m_testPageButton->setObjectName(QStringLiteral("testPageButton"));
    testRow->addWidget(m_testPageButton);
    m_printerOptions << m_testPageButton;
    connect(m_testPageButton, &QAbstractButton::clicked, this, [this] { printTestPage(); });
}

void SettingsScreen::buildDataCard(SettingsColumn& column)
{
    Card* data = column.section(QStringLiteral("النسخ الاحتياطي والبيانات"));
    QHBoxLayout* backupRow = SettingsColumn::settingRow(data, nullptr, QStringLiteral("نسخة احتياطية"),
                                                        QStringLiteral("حفظ نسخة من كل بياناتك في ملف"));
    m_backupButton = new KitButton(QStringLiteral("نسخ"), KitButton::Variant::Outlined, data);
    m_backupButton->setObjectName(QStringLiteral("backupButton"));
    backupRow->addWidget(m_backupButton);
    connect(m_backupButton, &QAbstractButton::clicked, this, [this] { backup(BackupTarget::ChosenFile); });
    QHBoxLayout* restoreRow = SettingsColumn::settingRow(data, nullptr, QStringLiteral("استرجاع البيانات"),
                                                         QStringLiteral("استرجاع بيانات من نسخة سابقة"));
    m_restoreButton = new KitButton(QStringLiteral("استرجاع"), KitButton::Variant::Outlined, data);
    m_restoreButton->setObjectName(QStringLiteral("restoreButton"));
    restoreRow->addWidget(m_restoreButton);
    connect(m_restoreButton, &QAbstractButton::clicked, this, [this] { restore(); });
}

void SettingsScreen::buildScheduleCard(SettingsColumn& column)
{
    Card* schedule = column.section(QStringLiteral("النسخ الاحتياطي التلقائي"));
    auto* folderRow = new QHBoxLayout;
    folderRow->setSpacing(14);
    auto* folderIcon = new IconView(QStringLiteral("folder"), 22, QColor(), schedule);
    folderIcon->setTile(42, 0.12, 12);
    folderRow->addWidget(folderIcon);
    auto* folderTexts = new QVBoxLayout;
    folderTexts->setSpacing(0);
    auto* folderTitle =
        new TextLabel(QStringLiteral("مجلد النسخ"), TextStyle::TitleSmall, TextColor::Role::TextPrimary, schedule);
    folderTitle->setAlignment(kLeadingEdge);
    folderTexts->addWidget(folderTitle);
    m_backupFolderNote = new TextLabel(TextStyle::BodySmall, TextColor::Role::TextMuted, schedule);
    m_backupFolderNote->setObjectName(QStringLiteral("backupFolderNote"));
    m_backupFolderNote->setAlignment(kLeadingEdge);
    m_backupFolderNote->setElided(true);
    folderTexts->addWidget(m_backupFolderNote);
    folderRow->addLayout(folderTexts, 1);
    m_stopBackupsButton = new IconButton(QStringLiteral("close"), QStringLiteral("إيقاف النسخ التلقائي"), schedule);
    m_stopBackupsButton->setObjectName(QStringLiteral("stopBackupsButton"));
    m_stopBackupsButton->setFocusPolicy(Qt::StrongFocus);
    folderRow->addWidget(m_stopBackupsButton);
    connect(m_stopBackupsButton, &QAbstractButton::clicked, this, [this] { stopScheduledBackups(); });
    m_chooseFolderButton = new KitButton(QStringLiteral("اختيار مجلد"), QStringLiteral("folder_open"),
                                         KitButton::Variant::Outlined, schedule);
    m_chooseFolderButton->setObjectName(QStringLiteral("chooseBackupFolderButton"));
    folderRow->addWidget(m_chooseFolderButton);
    connect(m_chooseFolderButton, &QAbstractButton::clicked, this, [this] { chooseBackupFolder(); });
    schedule->contentLayout()->addLayout(folderRow);

    m_backupTime = new DropDown(QStringLiteral("وقت النسخ اليومي"), QStringLiteral("schedule"), schedule);
    m_backupTime->setObjectName(QStringLiteral("backupTimeChoice"));
    // Steps from 0 to 1410 minutes by 30: 48 items, 00:00 to 23:30, each holding a QTime.
    for (int minutes = 0; minutes < 24 * 60; minutes += kTimeStepMinutes) {
        const QTime time = QTime(0, 0).addSecs(minutes * 60);
        m_backupTime->addItem(time.toString(QStringLiteral("HH:mm")), time);
    }
    schedule->contentLayout()->addWidget(m_backupTime);
    m_backupKeep = new DropDown(QStringLiteral("عدد النسخ المحفوظة"), QStringLiteral("history"), schedule);
    m_backupKeep->setObjectName(QStringLiteral("backupKeepChoice"));
    for (const int count : kKeepChoices)
        m_backupKeep->addItem(QString::number(count), count);
    schedule->contentLayout()->addWidget(m_backupKeep);
    // Only the time and the count are replaced; the folder stays as the service has it.
    auto storeChoice = [this] {
        BackupPlan plan = m_context.backups.plan();
        plan.timeOfDay = m_backupTime->currentData().toTime();
        plan.keep = m_backupKeep->currentData().toInt();
        storeBackupPlan(plan);
    };
    connect(m_backupTime, &DropDown::currentIndexChanged, this, storeChoice);
    connect(m_backupKeep, &DropDown::currentIndexChanged, this, storeChoice);

    auto* stateRow = new QHBoxLayout;
    stateRow->setSpacing(14);
    m_backupState = new BackupStateLine(m_context.backups, schedule);
    stateRow->addWidget(m_backupState, 1);
    m_backupNowButton =
        new KitButton(QStringLiteral("نسخ الآن"), QStringLiteral("backup"), KitButton::Variant::Outlined, schedule);
    m_backupNowButton->setObjectName(QStringLiteral("backupNowButton"));
    stateRow->addWidget(m_backupNowButton);
    // Copies into the scheduled folder, unlike the data card's button, which asks for a file.
    connect(m_backupNowButton, &QAbstractButton::clicked, this, [this] { backup(BackupTarget::ScheduleFolder); });
    schedule->contentLayout()->addLayout(stateRow);
}

const QList<QColor>& SettingsScreen::accentChoices()
{
    // Built once; eight colours fill the picker's four-column grid in two rows.
    static const QList<QColor> colors = {
        QColor(0x6C, 0x5C, 0xE7), QColor(0x1E, 0x88, 0xE5), QColor(0x2E, 0x7D, 0x32), QColor(0xE5, 0x39, 0x35),
        QColor(0xFB, 0x8C, 0x00), QColor(0x00, 0x83, 0x8F), QColor(0xAD, 0x14, 0x57), QColor(0x37, 0x47, 0x4F),
    };
    return colors;
}

QString SettingsScreen::formatRate(double rate)
{
    // Infinite or NaN rates are returned as QString::number prints them.
    if (!std::isfinite(rate))
        return QString::number(rate);
    // Shortest form, with ".0" added to whole numbers: 5 gives "5.0", while 12.5 stays "12.5".
    QString text = QString::number(rate, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

double SettingsScreen::parseRate(const QString& text)
{
    // Text that parseNumber refuses becomes 0.0, and that is the value saved.
    return numbers::parseNumber(text).value_or(0.0);
}

QString SettingsScreen::backupFileName(const QDate& date)
{
    // A fixed prefix, then the day as yyyy-MM-dd, then ".db".
    return QStringLiteral("sorvan_backup_") + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".db");
}

QColor SettingsScreen::accentColor() const
{
    // Falls back to the theme's default accent when the stored text gives no colour.
    return helpers::hexToColor(store().get(settings::kPrimaryColor)).value_or(AppTheme::defaultAccent());
}

QString SettingsScreen::restoreFailureText(const RestoreError& error)
{
    switch (error.reason()) {
    case RestoreError::Reason::SourceMissing:
        return QStringLiteral("الملف المختار غير موجود");
    case RestoreError::Reason::SameAsCurrent:
        return QStringLiteral("الملف المختار هو قاعدة البيانات الحالية نفسها");
    case RestoreError::Reason::NotADatabase:
        return QStringLiteral("الملف المختار ليس قاعدة بيانات صالحة");
    case RestoreError::Reason::Damaged:
        return QStringLiteral("الملف المختار تالف");
    case RestoreError::Reason::NotThisProgram:
        return QStringLiteral("الملف المختار ليس قاعدة بيانات لهذا البرنامج");
    case RestoreError::Reason::InUseElsewhere:
        return QStringLiteral("قاعدة البيانات مفتوحة في برنامج آخر؛ أغلقه ثم أعد المحاولة");
    case RestoreError::Reason::CopyFailed:
        return QStringLiteral("تعذر نسخ الملف إلى مجلد المستندات");
    }
    // Reached for a reason value not listed above; the error's own text is shown.
    return QString::fromUtf8(error.what());
}

QString SettingsScreen::printerAddressProblem(PrinterConfig::Kind kind, const QString& address)
{
    // Trimmed first; network text must parse as an address, device text only needs to be
    // non-empty, and the other kinds have no address rule.
    const QString text = address.trimmed();
    switch (kind) {
    case PrinterConfig::Kind::Network:
        if (!printing::parseNetworkAddress(text))
            return QStringLiteral("عنوان غير صالح؛ مثال: ") + kNetworkHint;
        break;
    case PrinterConfig::Kind::Device:
        if (text.isEmpty())
            return QStringLiteral("اكتب مسار المنفذ؛ مثال: ") + kDeviceHint;
        break;
    case PrinterConfig::Kind::Queue:
    case PrinterConfig::Kind::None:
        break;
    }
    return QString();
}

PrinterConfig::Kind SettingsScreen::chosenPrinterKind() const
{
    const QVariant data = m_printerKind->currentData();
    // With no current item the kind is None.
    return data.isValid() ? PrinterConfig::Kind(data.toInt()) : PrinterConfig::Kind::None;
}

void SettingsScreen::showPrinter(const PrinterConfig& printer)
{
    {
        // Signals are blocked so setting the kind does not run refreshPrinterKind before the
        // address and width are filled; it runs once at the end.
        const QSignalBlocker blocker(m_printerKind);
        m_printerKind->setCurrentData(int(printer.kind));
    }
    // A system printer's name goes to m_savedQueue, and the address field keeps whatever it held.
    if (printer.kind == PrinterConfig::Kind::Queue)
        m_savedQueue = printer.address;
    else
        m_printerAddress->setText(printer.address);
    // A width the list does not offer selects the first entry.
    if (!m_printerWidth->setCurrentData(printer.widthDots))
        m_printerWidth->setCurrentIndex(0);
    m_autoPrint->setChecked(printer.autoPrint);
    m_cut->setChecked(printer.cut);
    m_drawerForCash->setChecked(printer.drawerForCash);
    refreshPrinterKind();
}

void SettingsScreen::refreshPrinterKind()
{
    const PrinterConfig::Kind kind = chosenPrinterKind();
    // Only network and device kinds show the typed address; hint and icon follow the kind.
    const bool addressTyped = kind == PrinterConfig::Kind::Network || kind == PrinterConfig::Kind::Device;
    m_printerAddress->setVisible(addressTyped);
    m_printerAddress->setHint(kind == PrinterConfig::Kind::Device ? kDeviceHint : kNetworkHint);
    m_printerAddress->setIconName(kind == PrinterConfig::Kind::Device ? QStringLiteral("storage")
                                                                      : QStringLiteral("link"));
    const QString typed = m_printerAddress->text();
    // The typed text is checked again under the new kind; blank text is not flagged.
    m_printerAddress->setValidationMessage(typed.trimmed().isEmpty() ? QString() : printerAddressProblem(kind, typed));
    m_printerQueue->setVisible(kind == PrinterConfig::Kind::Queue);
    for (QWidget* option : std::as_const(m_printerOptions))
        option->setEnabled(kind != PrinterConfig::Kind::None);
    // The flag is set before loading, so the system printers are listed at most once per screen.
    if (kind == PrinterConfig::Kind::Queue && !m_queuesLoaded) {
        m_queuesLoaded = true;
        loadQueues();
    }
}

QCoro::Task<void> SettingsScreen::loadQueues()
{
    QPointer<SettingsScreen> self(this);
    // The saved printer is listed at once, so it shows while the system is asked.
    m_printerQueue->clear();
    if (!m_savedQueue.isEmpty())
        m_printerQueue->addItem(m_savedQueue, m_savedQueue);
    // Asking the spooler can take a while when it is slow to answer.
    QFuture<QStringList> asking = QtConcurrent::run([] { return QueuePrinter::queues(); });
    // The query runs on QtConcurrent's thread pool and the coroutine resumes here with its list.
    const QStringList queues = co_await asking;
    if (!self)
        co_return;
    // The item picked during the wait is remembered, then the list is rebuilt.
    const QString chosen = m_printerQueue->currentData().toString();
    m_printerQueue->clear();
    QStringList offered = queues;
    // A saved printer the system no longer lists is kept first in the list.
    if (!m_savedQueue.isEmpty() && !offered.contains(m_savedQueue))
        offered.prepend(m_savedQueue);
    for (const QString& queue : std::as_const(offered))
        m_printerQueue->addItem(queue, queue);
    // The placeholder item carries no data, so printerFromCard finds an empty name and refuses it.
    if (offered.isEmpty())
        m_printerQueue->addItem(QStringLiteral("لا توجد طابعات في النظام"));
    else if (!chosen.isEmpty())
        m_printerQueue->setCurrentData(chosen);
}

std::optional<PrinterConfig> SettingsScreen::printerFromCard()
{
    // Starts from the stored printer, so values the card does not show are kept.
    PrinterConfig printer = store().printer();
    printer.kind = chosenPrinterKind();
    switch (printer.kind) {
    case PrinterConfig::Kind::None:
        printer.address.clear();
        break;
    case PrinterConfig::Kind::Network:
    case PrinterConfig::Kind::Device:
        // validate shows the refusal under the field, and focus goes there.
        if (!m_printerAddress->validate()) {
            m_printerAddress->setFocus();
            return std::nullopt;
        }
        printer.address = m_printerAddress->text().trimmed();
        break;
    case PrinterConfig::Kind::Queue:
        printer.address = m_printerQueue->currentData().toString();
        // Also catches the placeholder item when the system lists no printers.
        if (printer.address.isEmpty()) {
            showMessage(m_printerQueue, QStringLiteral("اختر طابعة من طابعات النظام"));
            m_printerQueue->comboBox()->setFocus();
            return std::nullopt;
        }
        break;
    }
    printer.widthDots = m_printerWidth->currentData().toInt();
    printer.autoPrint = m_autoPrint->isChecked();
    printer.cut = m_cut->isChecked();
    printer.drawerForCash = m_drawerForCash->isChecked();
    return printer;
}

QCoro::Task<void> SettingsScreen::printTestPage()
{
    // A click while a test page is printing does nothing.
    if (m_testPageButton->isBusy())
        co_return;
    const std::optional<PrinterConfig> printer = printerFromCard();
    // A refused card or the no-printer kind prints nothing.
    if (!printer || printer->kind == PrinterConfig::Kind::None)
        co_return;
    QPointer<SettingsScreen> self(this);
    PrinterService& service = m_context.printer;
    const ReceiptShop shop = ReceiptShop::fromSettings(store());
    ThermalOptions options;
    options.widthDots = printer->widthDots;
    options.cut = printer->cut;
    m_testPageButton->setBusy(true);
    QString reason;
    try {
        // shop and options are captured by value into the callback that builds the page.
        auto printing = service.print(*printer, [shop, options] { return ThermalReceipt::testPage(shop, options); });
        co_await printing;
    } catch (const std::exception& e) {
        // The failure becomes an Arabic reason; the screen is checked for existence only after the
        // await.
        reason = failures::reasonInArabic(e, "printing a test page");
    }
    if (!self)
        co_return;
    // Busy is reset only while the screen exists.
    m_testPageButton->setBusy(false);
    if (reason.isEmpty())
        showMessage(m_testPageButton, QStringLiteral("طُبعت صفحة الاختبار"));
    else
        showMessage(m_testPageButton, QStringLiteral("تعذرت طباعة صفحة الاختبار: ") + reason);
}

void SettingsScreen::refreshFromStore()
{
    const bool dark = store().isDarkMode();
    m_themeIcon->setIconName(dark ? QStringLiteral("dark_mode") : QStringLiteral("light_mode"));
    {
        // The blocker stops the toggled signal, which would otherwise store the mode again through
        // setThemeMode.
        const QSignalBlocker blocker(m_themeSwitch);
        m_themeSwitch->setChecked(dark);
    }
    m_themeSwitch->setTrackColor(isDark() ? QColor(0x8B, 0x7B, 0xFF) : QColor(0x6C, 0x5C, 0xE7));

    const QColor accent = accentColor();
    m_paletteIcon->setColor(accent);
    // m_colorButton is the ColorCircle created in buildLookCard, so the cast holds.
    static_cast<ColorCircle*>(m_colorButton)->setColor(accent);
}

void SettingsScreen::setThemeMode(bool dark)
{
    storeSettings(SettingsChanges().set(settings::kThemeMode, dark ? QStringLiteral("dark") : QStringLiteral("light")));
}

// Returns false after showing the failure, so callers can stop there.
bool SettingsScreen::storeSettings(const SettingsChanges& changes)
{
    try {
        store().save(changes);
    } catch (const std::exception& e) {
        showSaveFailure(e);
        return false;
    }
    return true;
}

void SettingsScreen::storeBackupPlan(const BackupPlan& plan)
{
    try {
        m_context.backups.setPlan(plan);
    } catch (const std::exception& e) {
        // A failure is shown; nothing is returned to the caller.
        showSaveFailure(e);
    }
}

void SettingsScreen::showSaveFailure(const std::exception& e)
{
    ShopFields::showSaveFailure(this, e);
}

QCoro::Task<void> SettingsScreen::pickColor()
{
    QPointer<SettingsScreen> self(this);
    // Matching below compares rgb() only, so alpha is ignored.
    const QColor current = accentColor();
    QPointer<KitDialog> dialog = new KitDialog(QStringLiteral("اختر لون التطبيق"), this);
    dialog->setObjectName(QStringLiteral("colorPickerDialog"));
    // Four circles of 46 plus three gaps of 14 gives 226.
    dialog->setContentWidth(4 * 46 + 3 * 14);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(14);
    const QList<QColor>& choices = accentChoices();
    for (int i = 0; i < choices.size(); ++i) {
        auto* circle = new ColorCircle(choices[i], 46, dialog);
        circle->setObjectName(QStringLiteral("colorChoice%1").arg(i));
        circle->setAccessibleName(helpers::colorToHex(choices[i]));
        if (choices[i].rgb() == current.rgb()) {
            circle->setRing(isDark() ? QColor(0xF2, 0xF4, 0xFA) : QColor(0x0F, 0x14, 0x19));
            circle->setIconName(QStringLiteral("check"));
            circle->setAccessibleDescription(QStringLiteral("✓"));
        }
        KitDialog* owner = dialog;
        // The connection's context is the dialog, so it goes with the dialog; the raw pointer is
        // only used while it exists.
        connect(circle, &QAbstractButton::clicked, dialog, [owner, i] { owner->done(kColorChosen + i); });
        // Four per row: index 5 goes to row 1, column 1.
        grid->addWidget(circle, i / 4, i % 4);
    }
    dialog->contentLayout()->addLayout(grid);
    dialog->addButton(QStringLiteral("إلغاء"), KitButton::Variant::Text, QDialog::Rejected)
        ->setObjectName(QStringLiteral("cancelButton"));
    auto running = Dialogs::run(dialog);
    const int result = co_await running;
    if (dialog) {
        dialog->hide();
        dialog->deleteLater();
    }
    // Rejected gives 0 - 100 = -100, outside the range, so nothing is stored.
    const int index = result - kColorChosen;
    if (!self || index < 0 || index >= choices.size())
        co_return;
    // Stored as hex at once, with no need for save.
    storeSettings(SettingsChanges().set(settings::kPrimaryColor, helpers::colorToHex(choices[index])));
}

QCoro::Task<void> SettingsScreen::uploadLogo()
{
    return m_shop->uploadLogo();
}

void SettingsScreen::removeLogo()
{
    m_shop->removeLogo();
}

void SettingsScreen::save()
{
    // The shop's details by their own rules; a refused tax rate shows why.
    std::optional<SettingsChanges> changes = m_shop->changes();
    // ShopFields has already shown why it refused; nothing is saved.
    if (!changes)
        return;
    const QString address = m_address->text().trimmed();
    const double commission = parseRate(m_commission->text());
    // An address no printer can use is refused before anything is saved.
    const std::optional<PrinterConfig> printer = printerFromCard();
    // printerFromCard has already shown the refusal and focused the field.
    if (!printer)
        return;

    // The shop's changes, the address, the commission and the printer go into one set of changes.
    changes->set(settings::kStoreAddress, address).set(settings::kCommissionRate, commission).setPrinter(*printer);
    // A refused field of the database section stops the save too.
    const std::optional<DatabaseTarget> target = m_database->chosenTarget(true);
    // chosenTarget gives nullopt both for a refusal and for no change, so the form is asked again
    // to tell them apart; the refused field already has focus.
    if (m_database->form().firstProblem())
        return;
    if (target) {
        // The coroutine is not awaited; it reports the result and finishes the page itself.
        saveWithDatabase(*changes, *target);
        return;
    }
    if (!storeSettings(*changes))
        return;
    showMessage(this, QStringLiteral("تم حفظ الإعدادات بنجاح"));
    finish(true);
}

QCoro::Task<void> SettingsScreen::saveWithDatabase(SettingsChanges changes, DatabaseTarget target)
{
    // A second save while one is running does nothing.
    if (m_saveButton->isBusy())
        co_return;
    QPointer<SettingsScreen> self(this);
    // Taken before the awaits.
    CredentialStore& credentials = m_context.credentials;
    m_saveButton->setBusy(true);
    auto confirming = m_database->confirmServer();
    const bool confirmed = co_await confirming;
    if (!self)
        co_return;
    // Stays SystemStore when no password is written, so the usual success message is shown.
    CredentialStore::Keeping kept = CredentialStore::Keeping::SystemStore;
    if (confirmed && target.isServer()) {
        // An empty password removes the stored one; otherwise it is written and the result says
        // where it was kept.
        if (target.server.password.isEmpty()) {
            auto forgetting = credentials.deletePassword(target.server);
            co_await forgetting;
        } else {
            auto keeping = credentials.writePassword(target.server);
            kept = co_await keeping;
        }
        if (!self)
            co_return;
    }
    m_saveButton->setBusy(false);
    // Busy is reset first; an unconfirmed server stops here, confirmServer having shown why, and
    // the target is saved with the other settings in one call.
    if (!confirmed || !storeSettings(changes.setDatabaseTarget(target)))
        co_return;
    if (kept == CredentialStore::Keeping::ThisSessionOnly)
        // Not to be missed: after the next start the server refuses the till
        // until the password is typed again.
        showMessage(this,
                    QStringLiteral("تم حفظ الإعدادات، لكن لا يوجد في النظام مخزن لكلمات المرور: "
                                   "كلمة مرور الخادم محفوظة حتى إغلاق البرنامج فقط، فاكتبها هنا من جديد بعد تشغيله"),
                    MessageLife::UntilDismissed);
    else
        showMessage(this, QStringLiteral("تم حفظ الإعدادات بنجاح"));
    finish(true);
    // Emitted only after a confirmed, successful save.
    Q_EMIT databaseChosen();
}

FileDialogRequest SettingsScreen::backupSaveRequest(const QDate& day)
{
    FileDialogRequest request = fileDialogFor({QStringLiteral("db")});
    request.title = QStringLiteral("حفظ الملف");
    request.suggestedName = backupFileName(day);
    return request;
}

FileDialogRequest SettingsScreen::restoreOpenRequest()
{
    FileDialogRequest request = fileDialogFor({QStringLiteral("db")});
    request.title = QStringLiteral("اختر ملف النسخة الاحتياطية");
    return request;
}

QCoro::Task<void> SettingsScreen::backup(BackupTarget target)
{
    QPointer<SettingsScreen> self(this);
    // A copy of the context is used across the awaits instead of the member.
    const AppContext context = m_context;
    try {
        if (target == BackupTarget::ChosenFile) {
            auto asking = context.dialogs.saveFile(backupSaveRequest(QDate::currentDate()));
            const QString path = co_await asking;
            // An empty path means the dialog was cancelled: nothing is copied and nothing is
            // shown.
            if (!self || path.isEmpty())
                co_return;
            auto copying = context.db.backupTo(path);
            co_await copying;
        } else {
            auto copying = context.backups.backupNow();
            co_await copying;
        }
    } catch (const std::exception& e) {
        // Any failure is shown only while the screen still exists.
        if (self)
            showMessage(this, kBackupFailed + failures::reasonInArabic(e, "backup"));
        co_return;
    }
    if (self)
        showMessage(this, kBackupDone);
}

QCoro::Task<void> SettingsScreen::restore()
{
    QPointer<SettingsScreen> self(this);
    const AppContext context = m_context;
    auto asked =
        confirm(this, QStringLiteral("استرجاع النسخة الاحتياطية"),
                QStringLiteral("تحذير: سيتم استبدال جميع البيانات الحالية ببيانات النسخة الاحتياطية. هل أنت متأكد؟"),
                QStringLiteral("متابعة"));
    // The warning is confirmed before the file dialog opens; a refusal ends here.
    const bool yes = co_await asked;
    if (!self || !yes)
        co_return;
    try {
        auto asking = context.dialogs.openFile(restoreOpenRequest());
        const QString path = co_await asking;
        if (!self || path.isEmpty())
            co_return;
        // A RestoreError is handled first, with a text per refusal; any other failure gets the
        // general reason.
        auto replacing = context.db.restoreFrom(path);
        co_await replacing;
    } catch (const RestoreError& e) {
        // The technical detail goes to the log; the user reads the reason.
        std::fprintf(stderr, "sorvan: restore refused: %s\n", e.what());
        std::fflush(stderr);
        if (self)
            showMessage(this, QStringLiteral("فشل الاسترجاع: ") + restoreFailureText(e));
        co_return;
    } catch (const std::exception& e) {
        if (self)
            showMessage(this, QStringLiteral("فشل الاسترجاع: ") + failures::reasonInArabic(e, "restore"));
        co_return;
    }
    if (self)
        // An instruction the owner must not miss: it stays until dismissed.
        showMessage(this, QStringLiteral("تم استرجاع البيانات بنجاح، أعد فتح التطبيق"), MessageLife::UntilDismissed);
}

void SettingsScreen::showBackupPlan()
{
    const BackupPlan plan = m_context.backups.plan();
    // The note shows the folder with native separators, or the no-folder text; the tooltip holds
    // the raw folder.
    m_backupFolderNote->setText(plan.folder.isEmpty() ? kNoBackupFolder : QDir::toNativeSeparators(plan.folder));
    m_backupFolderNote->setToolTip(plan.folder);
    // The stop button is shown only while a folder is set.
    m_stopBackupsButton->setVisible(!plan.folder.isEmpty());
    {
        // A time or a count stored by hand that the lists do not offer is
        // added, so the card shows what is in force.
        const QSignalBlocker timeBlocker(m_backupTime);
        // Blocked so selecting does not run storeChoice and store the plan again; an unlisted time
        // such as 07:15 is appended to the end of the list and selected.
        if (!m_backupTime->setCurrentData(plan.timeOfDay)) {
            m_backupTime->addItem(plan.timeOfDay.toString(QStringLiteral("HH:mm")), plan.timeOfDay);
            m_backupTime->setCurrentData(plan.timeOfDay);
        }
        const QSignalBlocker keepBlocker(m_backupKeep);
        if (!m_backupKeep->setCurrentData(plan.keep)) {
            m_backupKeep->addItem(QString::number(plan.keep), plan.keep);
            m_backupKeep->setCurrentData(plan.keep);
        }
    }
    const bool running = m_context.backups.isRunning();
    // Busy follows the service, changed only when it differs.
    if (m_backupNowButton->isBusy() != running)
        m_backupNowButton->setBusy(running);
    // "Copy now" needs a folder and no copy already running.
    m_backupNowButton->setEnabled(!plan.folder.isEmpty() && !running);
}

QCoro::Task<void> SettingsScreen::chooseBackupFolder()
{
    QPointer<SettingsScreen> self(this);
    // The dialog opens at the current folder.
    auto choosing =
        FileDialogs::chooseFolder(this, QStringLiteral("اختر مجلد النسخ الاحتياطية"), m_context.backups.plan().folder);
    const QString folder = co_await choosing;
    // An empty result means cancelled, and the plan is left as it was.
    if (!self || folder.isEmpty())
        co_return;
    BackupPlan plan = m_context.backups.plan();
    plan.folder = folder;
    storeBackupPlan(plan);
}

void SettingsScreen::stopScheduledBackups()
{
    // Only the folder is cleared; the time and the count stay in the plan.
    BackupPlan plan = m_context.backups.plan();
    plan.folder.clear();
    storeBackupPlan(plan);
    // The button is gone with the folder; the keyboard goes on from the card.
    if (!m_stopBackupsButton->isVisible())
        m_chooseFolderButton->setFocus(Qt::OtherFocusReason);
}
