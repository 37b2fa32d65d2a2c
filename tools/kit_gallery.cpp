// Lays out every widget of the kit on one page and saves it as a picture, in
// the light look, the dark look or both, so the kit can be looked at without
// running the application:
//   kit-gallery --out /tmp/gallery --theme both
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "core/records/sale.h"
#include "core/theme/fonts.h"
#include "core/theme/theme.h"
#include "ui/kit/avatar.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/card_grid.h"
#include "ui/kit/chip.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/drop_down.h"
#include "ui/kit/floating_action_button.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/lazy_list.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/search_field.h"
#include "ui/kit/section_header.h"
#include "ui/kit/spinner.h"
#include "ui/kit/stat_card.h"
#include "ui/kit/states.h"
#include "ui/kit/status_pill.h"
#include "ui/kit/switch.h"
#include "ui/kit/text_field.h"
#include "ui/kit/text_label.h"

namespace
{

// Section heading in the muted small-title style. The label is made without a parent, and each
// caller adds it straight to the page's column, which then owns it.
QLabel* caption(const QString& text)
{
    return new TextLabel(text, TextStyle::TitleSmall, TextColor::Role::TextMuted);
}

// Builds the card at a zero-based index for the card grid below. The shown number starts at 1, the
// piece count is three times the index, and indices divisible by 3 get the sold-out colour. Index
// 4 gives number 5 with 12 pieces in the available colour; index 3 gives number 4 with 9 pieces in
// the sold-out colour. Colours come from currentTheme() at the moment the card is built.
QWidget* productCard(int index)
{
    auto* card = new Card;
    card->setClickable(true);
    card->setPadding(10);
    auto* icon = new IconView(QStringLiteral("checkroom"), 40);
    icon->setTile(0, 0, 0);
    card->contentLayout()->addWidget(icon, 1, Qt::AlignCenter);
    auto* name = new TextLabel(QStringLiteral("قميص قطن %1").arg(index + 1), TextStyle::TitleSmall);
    card->contentLayout()->addWidget(name);
    card->contentLayout()->addWidget(
        new StatusPill(QStringLiteral("%1 قطعة").arg(index * 3),
                       index % 3 == 0 ? currentTheme().soldOut() : currentTheme().available()));
    return card;
}

// Builds a fresh page of the kit for the theme that is current when it is called. main sets the
// theme first and calls this once per look, so nothing built here carries over between looks. The
// page has no parent and the caller deletes it. Sections run top to bottom in one column: header,
// buttons, chips and switches, fields, cards and states, then the grid beside the list.
QWidget* buildGallery()
{
    const auto& theme = currentTheme();
    auto* page = new QWidget;
    // Filling the Window role with the theme's background makes the grabbed picture show that
    // colour behind the widgets, not the application palette's.
    page->setAutoFillBackground(true);
    QPalette pagePalette = page->palette();
    pagePalette.setColor(QPalette::Window, theme.palette().background);
    page->setPalette(pagePalette);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);

    auto* header = new SectionHeader(QStringLiteral("المخزون"), QStringLiteral("إدارة المنتجات والكميات"));
    // The header gets both a leading pill and an action button, so both of its slots appear in the
    // picture.
    auto* low = new StatusPill(QStringLiteral("3 منخفض"), theme.lowStock());
    low->setIconName(QStringLiteral("warning_amber"));
    header->addLeading(low);
    header->addAction(new KitButton(QStringLiteral("إضافة منتج"), QStringLiteral("add"), KitButton::Variant::Filled));
    column->addWidget(header);

    column->addWidget(caption(QStringLiteral("Buttons")));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new KitButton(QStringLiteral("حفظ"), QStringLiteral("save"), KitButton::Variant::Filled));
    buttons->addWidget(
        new KitButton(QStringLiteral("رفع"), QStringLiteral("add_photo_alternate"), KitButton::Variant::Outlined));
    buttons->addWidget(new KitButton(QStringLiteral("إلغاء"), KitButton::Variant::Text));
    buttons->addWidget(new KitButton(QStringLiteral("حذف"), QStringLiteral("delete"), KitButton::Variant::Danger));
    // The busy, disabled and dense buttons sit beside the plain variants, so their states can be
    // compared in one row.
    auto* busy = new KitButton(QStringLiteral("إضافة العميل"), QStringLiteral("save"), KitButton::Variant::Filled);
    busy->setBusy(true);
    buttons->addWidget(busy);
    auto* disabled = new KitButton(QStringLiteral("أضف منتجات للسلة"), KitButton::Variant::Filled);
    disabled->setEnabled(false);
    buttons->addWidget(disabled);
    auto* dense = new KitButton(QStringLiteral("سداد"), KitButton::Variant::Text);
    dense->setDense(true);
    buttons->addWidget(dense);
    buttons->addWidget(new IconButton(QStringLiteral("edit"), QStringLiteral("تعديل")));
    auto* del = new IconButton(QStringLiteral("delete"), QStringLiteral("حذف"));
    del->setColor(theme.danger());
    buttons->addWidget(del);
    auto* plus = new IconButton(QStringLiteral("add"), QStringLiteral("زيادة"));
    plus->setTinted(true);
    plus->setColor(theme.highlight());
    buttons->addWidget(plus);
    buttons->addStretch(1);
    column->addLayout(buttons);

    column->addWidget(caption(QStringLiteral("Chips, pills, switch, avatars")));
    auto* chipsLine = new QHBoxLayout;
    auto* chips = new ChipRow;
    chips->setSelectedColor(theme.highlight());
    chips->setItems({QStringLiteral("الكل"), QStringLiteral("رجالي"), QStringLiteral("نسائي"), QStringLiteral("أطفال"),
                     QStringLiteral("أحذية")},
                    1);
    // Stretch 1 gives the chip row all the spare width on its line, while the pills, switches and
    // avatars keep their own sizes.
    chipsLine->addWidget(chips, 1);
    chipsLine->addWidget(new StatusPill(QStringLiteral("متوفر"), theme.available()));
    chipsLine->addWidget(new StatusPill(QStringLiteral("مخزون منخفض"), theme.lowStock()));
    chipsLine->addWidget(new StatusPill(QStringLiteral("نفد المخزون"), theme.soldOut()));
    auto* on = new Switch(QStringLiteral("المظهر"));
    on->setChecked(true);
    on->setTrackColor(theme.palette().accent);
    chipsLine->addWidget(on);
    chipsLine->addWidget(new Switch(QStringLiteral("off")));
    chipsLine->addWidget(new Avatar(QStringLiteral("سارة")));
    auto* square = new Avatar(QStringLiteral("محمد"));
    square->setSquare(true);
    square->setColor(theme.available());
    chipsLine->addWidget(square);
    // An avatar with an empty name sits beside the named round and square ones, to show how it
    // draws without a name.
    chipsLine->addWidget(new Avatar(QString()));
    column->addLayout(chipsLine);

    column->addWidget(caption(QStringLiteral("Fields")));
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(14);
    fields->setVerticalSpacing(10);
    auto* name = new TextField(QStringLiteral("اسم العميل *"), QStringLiteral("person"));
    name->setValidationMessage(QStringLiteral("أدخل اسم العميل"));
    fields->addWidget(name, 0, 0);
    auto* phone = new TextField(QStringLiteral("رقم الهاتف"), QStringLiteral("phone"));
    phone->setKeyboard(TextField::Keyboard::Phone);
    phone->setText(QStringLiteral("01012345678"));
    fields->addWidget(phone, 0, 1);
    auto* commission = new TextField(QStringLiteral("نسبة عمولة البائعين (%)"));
    commission->setHint(QStringLiteral("مثال: 5"));
    fields->addWidget(commission, 0, 2);
    auto* search = new SearchField(QStringLiteral("ابحث باسم المنتج أو التصنيف أو الباركود..."));
    search->setText(QStringLiteral("قميص"));
    fields->addWidget(search, 1, 0);
    auto* dropDown = new DropDown(QStringLiteral("العميل (اختياري)"), QStringLiteral("person"));
    dropDown->addItem(QStringLiteral("بدون عميل"));
    dropDown->addItem(QStringLiteral("أحمد علي"), 1);
    fields->addWidget(dropDown, 1, 1);
    auto* notes = new TextField(QStringLiteral("ملاحظات"), QStringLiteral("notes"));
    // The field is three lines high but holds two lines of text, so it shows both its text and its
    // spare room.
    notes->setLines(3);
    notes->setText(QStringLiteral("سطر أول\nسطر ثان"));
    fields->addWidget(notes, 1, 2);
    column->addLayout(fields);

    column->addWidget(caption(QStringLiteral("Cards, states")));
    auto* cards = new QHBoxLayout;
    cards->addWidget(new StatCard(QStringLiteral("payments"), QStringLiteral("مبيعات اليوم"),
                                  QStringLiteral("1250.00 ج.م"), theme.available()));
    auto* stat = new StatCard(QStringLiteral("receipt_long"), QStringLiteral("عدد الفواتير"), QStringLiteral("42"),
                              theme.highlight());
    stat->setNote(QStringLiteral("هذا الشهر"));
    cards->addWidget(stat);
    auto* loading = new LoadingState;
    loading->setMinimumSize(120, 120);
    cards->addWidget(loading);
    auto* empty = new EmptyState(QStringLiteral("search_off"), QStringLiteral("لا توجد منتجات مطابقة"),
                                 QStringLiteral("جرّب كلمة أخرى"));
    // Its first step: the same texts with the button that takes it.
    empty->setFirstStep({.icon = QStringLiteral("search_off"),
                         .title = QStringLiteral("لا توجد منتجات مطابقة"),
                         .subtitle = QStringLiteral("جرّب كلمة أخرى"),
                         .action = QStringLiteral("إضافة منتج"),
                         .actionIcon = QStringLiteral("add"),
                         .run = [] {}});
    empty->showFirstStep(true);
    cards->addWidget(empty);
    column->addLayout(cards);

    column->addWidget(caption(QStringLiteral("Card grid (max 200, 0.72) and lazy list")));
    auto* lists = new QHBoxLayout;
    // The grid is given 20000 cards, each built by productCard from its index. Cards are at most
    // 200 wide with an aspect ratio of 0.72. The grid keeps at least 300 pixels of height in the
    // column.
    auto* grid = new CardGrid;
    grid->setMaxCardWidth(200);
    grid->setAspectRatio(0.72);
    grid->setFactory(productCard);
    grid->setCount(20000);
    grid->setMinimumHeight(300);
    lists->addWidget(grid, 3);
    auto* list = new LazyList;
    list->setRowHeight(64);
    // Each row is built from its index. The receipt number counts down with 100000 - index, so row
    // 0 shows the label for 100000 and the last of the 100000 rows shows it for 1. The pill colour
    // comes from currentTheme() when the row is made.
    list->setFactory([](int index) {
        auto* row = new Card;
        row->setClickable(true);
        row->setPadding(12);
        auto* line = new QHBoxLayout;
        line->addWidget(new Avatar(QStringLiteral("عميل"), 36));
        auto* text = new TextLabel(QStringLiteral("فاتورة ") + Sale::receiptLabel(QStringLiteral("A"), 100000 - index),
                                   TextStyle::TitleSmall);
        line->addWidget(text, 1);
        line->addWidget(new StatusPill(QStringLiteral("نقدي"), currentTheme().scheme().primary));
        row->contentLayout()->addLayout(line);
        return row;
    });
    list->setCount(100000);
    lists->addWidget(list, 2);
    // The stretches of 3 and 2 share the width between grid and list. Stretch 1 here hands this
    // row all the spare height of the 1100-pixel page.
    column->addLayout(lists, 1);

    // The floating button is not added to the column; attachTo ties it to the page instead.
    auto* fab = new FloatingActionButton(QStringLiteral("add"), QStringLiteral("إضافة عميل"));
    fab->attachTo(page);
    return page;
}

// A delete confirmation with a content width of 360 and two buttons carrying the values 0 and 1.
// It has no parent, and main shows it, grabs it and deletes it.
KitDialog* buildDialog()
{
    auto* dialog = new KitDialog(QStringLiteral("حذف المنتج"));
    auto* text = new TextLabel(QStringLiteral("هل أنت متأكد من حذف \"قميص قطن\"؟"), TextStyle::BodyLarge,
                               TextColor::Role::TextSecondary);
    text->setWordWrap(true);
    dialog->contentLayout()->addWidget(text);
    dialog->setContentWidth(360);
    dialog->addButton(QStringLiteral("إلغاء"), KitButton::Variant::Text, 0);
    dialog->addButton(QStringLiteral("حذف"), KitButton::Variant::Danger, 1);
    return dialog;
}

} // namespace

// For each look, main sets the theme, then builds, shows, waits for and grabs first the gallery
// and then the dialog. It writes kit_<look>.png and kit_dialog_<look>.png into the --out folder.
// The theme must be set before either is built, because their widgets read the current theme while
// being made.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the pictures."), QStringLiteral("dir"),
                      QStringLiteral(".")});
    parser.addOption({QStringLiteral("theme"), QStringLiteral("light, dark or both."), QStringLiteral("theme"),
                      QStringLiteral("both")});
    parser.addOption({QStringLiteral("accent"), QStringLiteral("Accent colour."), QStringLiteral("colour"),
                      QString::fromLatin1(kDefaultAccentText)});
    // process() handles --help and unknown options by printing and exiting, before any picture is
    // made.
    parser.process(app);

    QString error;
    // A font that fails to load is only warned about; the pictures are still written.
    if (!Fonts::load(&error)) {
        qWarning("%s", qPrintable(error));
    }
    const QString out = parser.value(QStringLiteral("out"));
    QDir().mkpath(out);
    const QString which = parser.value(QStringLiteral("theme"));
    QStringList looks;
    // Any value other than both is taken as one look. It builds a dark theme only when the value
    // is dark, and the file name repeats the value, so --theme sepia writes kit_sepia.png with the
    // same theme as light.
    if (which == QLatin1String("both")) {
        looks = {QStringLiteral("light"), QStringLiteral("dark")};
    } else {
        looks = {which};
    }
    for (const QString& look : looks) {
        const AppTheme theme =
            AppTheme::build(QColor(parser.value(QStringLiteral("accent"))), look == QLatin1String("dark"));
        setCurrentTheme(theme);
        app.setPalette(theme.qpalette());
        app.setStyleSheet(theme.styleSheet());

        QWidget* page = buildGallery();
        page->resize(1280, 1100);
        page->show();
        // A message is raised over the page so the message bar appears in the picture too.
        showMessage(page, QStringLiteral("تم حفظ المنتج بنجاح"));
        // Each exec() runs the event loop until the single-shot quit, letting the page lay out,
        // paint and show its message before grab(). The loop is entered again for the dialog and
        // for each later look.
        QTimer::singleShot(300, &app, &QCoreApplication::quit);
        app.exec();
        page->grab().save(QDir(out).filePath(QStringLiteral("kit_%1.png").arg(look)));

        KitDialog* dialog = buildDialog();
        dialog->show();
        QTimer::singleShot(200, &app, &QCoreApplication::quit);
        app.exec();
        dialog->grab().save(QDir(out).filePath(QStringLiteral("kit_dialog_%1.png").arg(look)));
        // Both are deleted before the next look, so its widgets are built anew from the new theme.
        // Deleting the page also deletes its children.
        delete dialog;
        delete page;
    }
    return 0;
}
