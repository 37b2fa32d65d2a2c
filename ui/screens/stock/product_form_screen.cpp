/*
 * Adds a product or edits a stored one: its texts, picture, and optionally separate stock for each
 * size and colour pair. Every edit goes into the ProductDraft `m_draft`, and the widgets are
 * rebuilt from it: refreshPicture for the picture, refreshVariants for the switch, the row list or
 * the size-by-colour table. For a stored product the variants are read after the constructor
 * returns, and the save button and variants switch stay disabled until the draft reports it is
 * loaded. Saving asks the draft for problems and marks them on the fields, or stores the product
 * through the catalogue service and ends the page with true. The flags `m_asking` and `m_saving`
 * keep confirmations, combinations and saves from overlapping, and each coroutine checks a
 * QPointer after every await because the page can be destroyed meanwhile.
 */
#include "ui/screens/stock/product_form_screen.h"

#include "core/base/helpers.h"
#include "core/db/areas/catalogue_service.h"
#include "core/db/data_errors.h"
#include "core/documents/image_service.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/cover_picture.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/drop_down.h"
#include "ui/kit/failure_reason.h"
#include "ui/kit/form.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/switch.h"
#include "ui/kit/text_field.h"
#include "ui/kit/text_label.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>

namespace
{

// Side of the square picture box, in pixels.
constexpr int kPictureSize = 140;
// Fixed width of a variant row's quantity field, so the size and colour fields share the rest of
// the line equally.
constexpr int kRowQuantityWidth = 90;

// The small dialog that makes rows from a list of sizes and one of colours.
class CombinationsDialog : public KitDialog
{
public:
    // The sizes field starts with up to four preset sizes joined by spaces, so with no comma
    // splitList splits them on whitespace back into the same entries.
    explicit CombinationsDialog(QWidget* parent)
        : KitDialog(QStringLiteral("إنشاء المقاسات والألوان"), parent)
    {
        setObjectName(QStringLiteral("combinationsDialog"));
        setContentWidth(420);
        m_sizes = new TextField(QStringLiteral("المقاسات"), QStringLiteral("straighten"), this);
        m_sizes->setObjectName(QStringLiteral("sizesField"));
        m_sizes->setText(ProductDraft::presetSizes().mid(0, 4).join(QLatin1Char(' ')));
        m_colors = new TextField(QStringLiteral("الألوان"), QStringLiteral("palette"), this);
        m_colors->setObjectName(QStringLiteral("colorsField"));
        m_colors->setHint(QStringLiteral("مثال: أسود، أبيض، أحمر"));
        auto* note = new TextLabel(QStringLiteral("افصل بين العناصر بفاصلة أو مسافة"), TextStyle::BodySmall,
                                   TextColor::Role::TextSecondary, this);
        note->setWordWrap(true);
        contentLayout()->addWidget(m_sizes);
        contentLayout()->addWidget(m_colors);
        contentLayout()->addWidget(note);
        addButton(QStringLiteral("إلغاء"), KitButton::Variant::Text, QDialog::Rejected)
            ->setObjectName(QStringLiteral("cancelCombinations"));
        addButton(QStringLiteral("إضافة"), KitButton::Variant::Filled, QDialog::Accepted)
            ->setObjectName(QStringLiteral("addCombinations"));
        // Enter in either field adds, as the button does.
        connect(m_sizes, &TextField::returnPressed, this, [this] { done(QDialog::Accepted); });
        connect(m_colors, &TextField::returnPressed, this, [this] { done(QDialog::Accepted); });
    }

    QString sizes() const { return m_sizes->text(); }
    QString colors() const { return m_colors->text(); }

protected:
    // Focus goes to the colours field because the sizes field already holds a suggestion.
    void showEvent(QShowEvent* event) override
    {
        KitDialog::showEvent(event);
        m_colors->setFocus();
    }

private:
    TextField* m_sizes = nullptr;
    TextField* m_colors = nullptr;
};

// The widget that takes the keyboard inside a field, or null for a field that was never made (such
// as cancel when adding); fixTabOrder skips the nulls.
QWidget* focusTarget(TextField* field)
{
    return field ? field->editor() : nullptr;
}

} // namespace

// The empty-list prompt offered when there are no products yet; its action runs `open`.
FirstStep ProductFormScreen::firstProductStep(std::function<void()> open)
{
    return {.icon = QStringLiteral("inventory_2"),
            .title = QStringLiteral("لا توجد منتجات بعد"),
            .subtitle = QStringLiteral("أضف منتجاتك بمقاساتها وألوانها لتبدأ البيع وتتابع مخزونك"),
            .action = QStringLiteral("أضف منتجك الأول"),
            .actionIcon = QStringLiteral("add"),
            .run = std::move(open)};
}

// Pushes a blank form over `from` and waits until it leaves the stack. `added` runs only when the
// page ended with true, which save() gives through finish(true) after storing, and only if `from`
// still exists.
QCoro::Task<void> ProductFormScreen::addProduct(QWidget* from, AppContext context, std::function<void()> added)
{
    QPointer<QWidget> self(from);
    auto pushed = PageStack::push(from, new ProductFormScreen(context, std::nullopt));
    const std::optional<bool> result = co_await pushed;
    if (self && result == std::optional<bool>(true) && added)
        added();
}

// With a product the draft starts from it and the page is in edit mode; without one it starts
// empty and saving inserts a new product.
ProductFormScreen::ProductFormScreen(const AppContext& context, std::optional<Product> product, QWidget* parent)
    : Page(product ? QStringLiteral("تعديل المنتج") : QStringLiteral("إضافة منتج"), parent)
    , m_context(context)
    , m_draft(product ? ProductDraft(*product) : ProductDraft())
{
    setObjectName(QStringLiteral("productFormScreen"));
    // The stored picture path is copied into the draft here, so refreshPicture shows it from the
    // start.
    if (product)
        m_draft.imagePath = product->imagePath;

    // Built top to bottom in the column's order: picture, text fields, variants panel, then a
    // stretch that keeps them at the top when there is spare height.
    m_form = new KitForm(this);
    m_form->setObjectName(QStringLiteral("productFormContent"));
    m_form->column()->setSpacing(16);
    buildPicture();
    buildFields();
    buildVariantsPanel();
    m_form->column()->addStretch(1);

    // Saving (and, for a product being edited, cancelling) stays in sight
    // below the long column.
    QWidget* body = m_form->makeBodyWithActions(buildButtons());
    // Names the scroll area that makeBodyWithActions placed inside the body.
    body->findChild<QScrollArea*>()->setObjectName(QStringLiteral("productFormScroll"));
    setBody(body);
    // Enter in a field does not save (a scanner ends its barcode with Enter);
    // the button and Ctrl+S do.
    auto* saving = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    // The shortcut only fires while focus is inside this page, so Ctrl+S on another page in the
    // stack does not save this one.
    saving->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saving, &QShortcut::activated, this, [this] { save(); });

    // The initial state comes from the draft; for an edited product the save button stays disabled
    // until loadVariants has filled it.
    refreshPicture();
    refreshVariants();
    updateSaveEnabled();
    // Read once the page stands in its window, so a failure has a message bar
    // to speak in.
    if (isEditing())
        QMetaObject::invokeMethod(
            this, [this] { loadVariants(); }, Qt::QueuedConnection);
}

// The card is the click target for picking a picture; the picture and the placeholder share its
// layout and refreshPicture keeps exactly one of them visible.
void ProductFormScreen::buildPicture()
{
    QWidget* content = m_form->columnWidget();
    QVBoxLayout* column = m_form->column();
    // The picture box and, under it while a picture shows, its remove button.
    m_pictureBox = new Card(content);
    m_pictureBox->setObjectName(QStringLiteral("pictureBox"));
    m_pictureBox->setFixedSize(kPictureSize, kPictureSize);
    m_pictureBox->setPadding(0);
    m_pictureBox->setClickable(true);
    // The box takes Tab focus so it can lead the tab order and take the focus back after the
    // picture is removed.
    m_pictureBox->setFocusPolicy(Qt::StrongFocus);
    // The picture cropped to fill its rounded box.
    auto* picture = new CoverPicture(16, m_pictureBox);
    // Clicks pass through the picture to the card beneath, which emits clicked.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->setObjectName(QStringLiteral("productPicture"));
    m_picture = picture;
    m_picturePlaceholder = new QWidget(m_pictureBox);
    m_picturePlaceholder->setObjectName(QStringLiteral("picturePlaceholder"));
    m_picturePlaceholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* placeholder = new QVBoxLayout(m_picturePlaceholder);
    placeholder->setSpacing(6);
    placeholder->addStretch(1);
    auto* icon = new IconView(QStringLiteral("add_photo_alternate"), 40, QColor(), m_picturePlaceholder);
    placeholder->addWidget(icon, 0, Qt::AlignHCenter);
    placeholder->addWidget(new TextLabel(QStringLiteral("إضافة صورة"), TextStyle::LabelLarge,
                                         TextColor::Role::TextSecondary, m_picturePlaceholder),
                           0, Qt::AlignHCenter);
    placeholder->addStretch(1);
    m_pictureBox->contentLayout()->setContentsMargins(0, 0, 0, 0);
    m_pictureBox->contentLayout()->addWidget(m_picture);
    m_pictureBox->contentLayout()->addWidget(m_picturePlaceholder);
    connect(m_pictureBox, &Card::clicked, this, [this] { pickPicture(); });
    column->addWidget(m_pictureBox, 0, Qt::AlignHCenter);

    m_removePicture =
        new KitButton(QStringLiteral("إزالة الصورة"), QStringLiteral("delete"), KitButton::Variant::Text, content);
    m_removePicture->setObjectName(QStringLiteral("removePictureButton"));
    // The danger colour is set now and set again on every theme change, because the button keeps
    // the colour it was given.
    m_removePicture->setColor(Kit::theme().danger());
    Kit::onThemeChanged(m_removePicture, [button = m_removePicture] { button->setColor(Kit::theme().danger()); });
    connect(m_removePicture, &QAbstractButton::clicked, this, [this] { removePicture(); });
    column->addWidget(m_removePicture, 0, Qt::AlignHCenter);
}

// makeField creates, names and registers each field with the form; the caller places it either
// alone in the column or, through sideBySide, paired with another in a row where both get equal
// stretch.
void ProductFormScreen::buildFields()
{
    QWidget* content = m_form->columnWidget();
    QVBoxLayout* column = m_form->column();
    auto makeField = [&](const QString& label, const QString& icon, TextField::Keyboard keyboard, const char* name) {
        auto* field = new TextField(label, icon, content);
        field->setObjectName(QString::fromLatin1(name));
        field->setKeyboard(keyboard);
        m_form->addField(field);
        return field;
    };
    auto sideBySide = [&](TextField* first, TextField* second) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(first, 1);
        row->addWidget(second, 1);
        column->addLayout(row);
    };

    m_name = makeField(QStringLiteral("اسم المنتج *"), QStringLiteral("inventory_2"), TextField::Keyboard::Text,
                       "nameField");
    column->addWidget(m_name);
    m_price =
        makeField(QStringLiteral("سعر البيع *"), QStringLiteral("sell"), TextField::Keyboard::Number, "priceField");
    m_cost =
        makeField(QStringLiteral("سعر الشراء"), QStringLiteral("payments"), TextField::Keyboard::Number, "costField");
    sideBySide(m_price, m_cost);
    m_quantity =
        makeField(QStringLiteral("الكمية"), QStringLiteral("inventory"), TextField::Keyboard::Number, "quantityField");
    // Hidden while the variants are on; its place stays.
    QSizePolicy keepPlace = m_quantity->sizePolicy();
    // Keeping the hidden quantity field's space stops the category field beside it from stretching
    // to the full width when variants are on.
    keepPlace.setRetainSizeWhenHidden(true);
    m_quantity->setSizePolicy(keepPlace);
    m_category =
        makeField(QStringLiteral("التصنيف"), QStringLiteral("category"), TextField::Keyboard::Text, "categoryField");
    m_category->setHint(QStringLiteral("مثال: رجالي، حريمي، أطفال"));
    sideBySide(m_quantity, m_category);
    m_barcode =
        makeField(QStringLiteral("الباركود"), QStringLiteral("qr_code"), TextField::Keyboard::Text, "barcodeField");
    column->addWidget(m_barcode);
    m_description = makeField(QStringLiteral("الوصف"), QStringLiteral("description"), TextField::Keyboard::Text,
                              "descriptionField");
    m_description->setLines(3);
    column->addWidget(m_description);

    // Each field starts from the draft, and typing goes into the draft and
    // clears the field's message.
    auto bind = [this](TextField* field, QString ProductTexts::*text) {
        field->setText(m_draft.texts.*text);
        connect(field, &TextField::textChanged, this, [this, field, text](const QString& typed) {
            m_draft.texts.*text = typed;
            field->setValidationMessage(QString());
        });
    };
    bind(m_name, &ProductTexts::name);
    bind(m_price, &ProductTexts::price);
    bind(m_cost, &ProductTexts::cost);
    bind(m_quantity, &ProductTexts::quantity);
    bind(m_category, &ProductTexts::category);
    bind(m_barcode, &ProductTexts::barcode);
    bind(m_description, &ProductTexts::description);
}

// A header with the on/off switch, a load-failure line with its retry button (both hidden until
// loadVariants fails), then the body that holds the rows.
void ProductFormScreen::buildVariantsPanel()
{
    m_variantsPanel = new Card(m_form->columnWidget());
    m_variantsPanel->setObjectName(QStringLiteral("variantsPanel"));
    QVBoxLayout* panel = m_variantsPanel->contentLayout();
    panel->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* icon = new IconView(QStringLiteral("straighten"), 22, QColor(), m_variantsPanel);
    icon->setTile(42, 0.12, 12);
    header->addWidget(icon);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(new TextLabel(QStringLiteral("المقاسات والألوان"), TextStyle::TitleMedium, {}, m_variantsPanel));
    words->addWidget(new TextLabel(QStringLiteral("مخزون منفصل لكل مقاس ولون"), TextStyle::BodySmall,
                                   TextColor::Role::TextSecondary, m_variantsPanel));
    header->addLayout(words, 1);
    m_variantsSwitch = new Switch(QStringLiteral("المقاسات والألوان"), m_variantsPanel);
    m_variantsSwitch->setObjectName(QStringLiteral("variantsSwitch"));
    header->addWidget(m_variantsSwitch);
    panel->addLayout(header);
    // refreshVariants sets the switch under a QSignalBlocker, so only the user's toggles reach
    // switchToggled.
    connect(m_variantsSwitch, &QAbstractButton::toggled, this, [this](bool on) { switchToggled(on); });

    auto* problemRow = new QHBoxLayout;
    m_loadProblem = new TextLabel(QString(), TextStyle::BodyMedium, TextColor::Role::Danger, m_variantsPanel);
    m_loadProblem->setObjectName(QStringLiteral("variantsLoadProblem"));
    m_loadProblem->setWordWrap(true);
    problemRow->addWidget(m_loadProblem, 1);
    m_retryButton = new KitButton(QStringLiteral("إعادة المحاولة"), QStringLiteral("refresh"),
                                  KitButton::Variant::Outlined, m_variantsPanel);
    m_retryButton->setObjectName(QStringLiteral("retryVariantsButton"));
    m_retryButton->setDense(true);
    problemRow->addWidget(m_retryButton);
    panel->addLayout(problemRow);
    m_loadProblem->hide();
    m_retryButton->hide();
    connect(m_retryButton, &QAbstractButton::clicked, this, [this] { loadVariants(); });

    panel->addWidget(buildVariantsBody());
    m_form->column()->addWidget(m_variantsPanel);
}

// Holds the row list and the table in two hosts; refreshVariants shows only one of them, and the
// add-row button only with the list.
QWidget* ProductFormScreen::buildVariantsBody()
{
    m_variantsBody = new QWidget(m_variantsPanel);
    m_variantsBody->setObjectName(QStringLiteral("variantsBody"));
    auto* body = new QVBoxLayout(m_variantsBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(10);
    m_variantsMessage = new TextLabel(QString(), TextStyle::BodyMedium, TextColor::Role::Danger, m_variantsBody);
    m_variantsMessage->setObjectName(QStringLiteral("variantsMessage"));
    m_variantsMessage->setWordWrap(true);
    m_variantsMessage->hide();
    body->addWidget(m_variantsMessage);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(8);
    m_combinationsButton = new KitButton(QStringLiteral("إنشاء المقاسات والألوان"), QStringLiteral("grid_on"),
                                         KitButton::Variant::Outlined, m_variantsBody);
    m_combinationsButton->setObjectName(QStringLiteral("combinationsButton"));
    m_combinationsButton->setDense(true);
    tools->addWidget(m_combinationsButton);
    tools->addStretch(1);
    m_gridButton = new KitButton(QStringLiteral("عرض كجدول"), QStringLiteral("table_chart"), KitButton::Variant::Text,
                                 m_variantsBody);
    m_gridButton->setObjectName(QStringLiteral("gridButton"));
    m_gridButton->setDense(true);
    tools->addWidget(m_gridButton);
    body->addLayout(tools);
    connect(m_combinationsButton, &QAbstractButton::clicked, this, [this] { makeCombinations(); });
    // The same button switches between table and list; setGridShown refuses the table when the
    // draft cannot form one.
    connect(m_gridButton, &QAbstractButton::clicked, this, [this] { setGridShown(!m_gridShown); });

    m_rowsHost = new QWidget(m_variantsBody);
    m_rowsHost->setObjectName(QStringLiteral("variantRows"));
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(8);
    body->addWidget(m_rowsHost);
    m_gridHost = new QWidget(m_variantsBody);
    m_gridHost->setObjectName(QStringLiteral("variantGrid"));
    m_gridLayout = new QGridLayout(m_gridHost);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setHorizontalSpacing(8);
    m_gridLayout->setVerticalSpacing(8);
    m_gridHost->hide();
    body->addWidget(m_gridHost);
    m_addRowButton =
        new KitButton(QStringLiteral("إضافة مقاس"), QStringLiteral("add"), KitButton::Variant::Text, m_variantsBody);
    m_addRowButton->setObjectName(QStringLiteral("addRowButton"));
    connect(m_addRowButton, &QAbstractButton::clicked, this, [this] { addRow(); });
    body->addWidget(m_addRowButton, 0, Qt::AlignLeft);
    return m_variantsBody;
}

// The returned buttons are the ones makeBodyWithActions keeps visible below the scrolling column;
// cancel exists only when editing and leaves without saving.
QList<QWidget*> ProductFormScreen::buildButtons()
{
    QList<QWidget*> buttons;
    m_saveButton = new KitButton(isEditing() ? QStringLiteral("حفظ التعديلات") : QStringLiteral("إضافة المنتج"),
                                 QStringLiteral("save"), KitButton::Variant::Filled, this);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setFixedHeight(52);
    m_saveButton->setToolTip(QStringLiteral("Ctrl+S"));
    buttons.append(m_saveButton);
    connect(m_saveButton, &QAbstractButton::clicked, this, [this] { save(); });

    if (isEditing()) {
        m_cancelButton =
            new KitButton(QStringLiteral("إلغاء"), QStringLiteral("cancel"), KitButton::Variant::Text, this);
        m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
        m_cancelButton->setColor(Kit::theme().palette().textSecondary);
        Kit::onThemeChanged(m_cancelButton,
                            [button = m_cancelButton] { button->setColor(Kit::theme().palette().textSecondary); });
        buttons.append(m_cancelButton);
        connect(m_cancelButton, &QAbstractButton::clicked, this, [this] { goBack(); });
    }
    return buttons;
}

// A load failure takes precedence over a validation message; visibility is judged relative to the
// panel, so the answer does not depend on the page being on screen. Empty when neither shows.
QString ProductFormScreen::variantsMessage() const
{
    if (m_loadProblem->isVisibleTo(m_variantsPanel))
        return m_loadProblem->text();
    return m_variantsMessage->isVisibleTo(m_variantsPanel) ? m_variantsMessage->text() : QString();
}

// If the text has any Latin or Arabic comma it is split on commas only, otherwise on runs of
// whitespace; parts are trimmed and empty ones dropped. For example "S, M ,,L" gives S, M, L, and
// "dark blue، red" gives "dark blue" and "red", keeping the inner space.
QStringList ProductFormScreen::splitList(const QString& text)
{
    // Static, so each pattern is compiled once and reused on every call.
    static const QRegularExpression commas(QStringLiteral("[,،]"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList parts = text.contains(commas) ? text.split(commas) : text.split(spaces);
    QStringList entries;
    for (const QString& part : parts) {
        if (!part.trimmed().isEmpty())
            entries << part.trimmed();
    }
    return entries;
}

// The picture shows only when the stored path maps to a file and the CoverPicture actually loaded
// an image; otherwise the placeholder shows, the remove button hides and the box is announced as
// "add picture".
void ProductFormScreen::refreshPicture()
{
    const std::optional<QString> file = helpers::productImageFile(m_draft.imagePath);
    // m_picture was created as a CoverPicture in buildPicture.
    auto* picture = static_cast<CoverPicture*>(m_picture);
    picture->setPath(file);
    const bool shown = file && picture->hasPicture();
    m_picture->setVisible(shown);
    m_picturePlaceholder->setVisible(!shown);
    m_removePicture->setVisible(shown);
    m_pictureBox->setAccessibleName(shown ? QStringLiteral("صورة المنتج") : QStringLiteral("إضافة صورة"));
    fixTabOrder();
}

// Ignored during a save. A cancelled pick returns no path and leaves the draft unchanged; a
// failure is reported only if the page still exists.
QCoro::Task<void> ProductFormScreen::pickPicture()
{
    if (m_saving)
        co_return;
    QPointer<ProductFormScreen> self(this);
    // A copy of the context lives in the coroutine frame, so the pick does not reach through
    // `this` while awaiting.
    const AppContext context = m_context;
    try {
        auto picking = context.images.pickAndCopyImage();
        const std::optional<QString> path = co_await picking;
        if (!self || !path)
            co_return;
        m_draft.imagePath = *path;
        refreshPicture();
    } catch (const std::exception& e) {
        if (self)
            showMessage(this, QStringLiteral("تعذر إضافة الصورة: ") + failures::reasonInArabic(e, "picking a picture"));
    }
}

// Focus returns to the picture box because the remove button that had it is hidden by
// refreshPicture.
void ProductFormScreen::removePicture()
{
    m_draft.imagePath = std::nullopt;
    refreshPicture();
    m_pictureBox->setFocus();
}

// Only a stored product with an id has variants to read. A retry resets the failure state first.
// On success the draft takes the rows and the widgets are rebuilt; on failure the problem line,
// retry button and message bar all show the reason.
QCoro::Task<void> ProductFormScreen::loadVariants()
{
    const std::optional<Product>& original = m_draft.original();
    if (!original || !original->id)
        co_return;
    QPointer<ProductFormScreen> self(this);
    CatalogueService& catalogue = m_context.catalogue;
    const qint64 id = *original->id;
    m_loadFailed = false;
    m_loadProblem->hide();
    m_retryButton->hide();
    m_retryButton->setBusy(true);
    try {
        auto reading = catalogue.getProductVariants(id);
        const QList<ProductVariant> variants = co_await reading;
        if (!self)
            co_return;
        m_retryButton->setBusy(false);
        m_draft.setStoredVariants(variants);
        refreshVariants();
    } catch (const std::exception& e) {
        // The reason is worked out before the page check because it depends only on the exception.
        const QString reason = failures::reasonInArabic(e, "reading a product's variants");
        if (!self)
            co_return;
        m_retryButton->setBusy(false);
        m_loadFailed = true;
        const QString text = QStringLiteral("تعذر تحميل المقاسات: ") + reason;
        m_loadProblem->setText(text);
        m_loadProblem->show();
        m_retryButton->show();
        showMessage(this, text);
    }
    // Reached only while the page exists; after a success the draft is loaded, which enables
    // saving and the switch.
    updateSaveEnabled();
    fixTabOrder();
}

// While saving, the save button keeps the state save() gave it; otherwise it is enabled exactly
// when the draft is loaded.
void ProductFormScreen::updateSaveEnabled()
{
    if (!m_saving)
        m_saveButton->setEnabled(m_draft.isLoaded());
    // Until the rows are read the switch would tell a wrong story.
    m_variantsSwitch->setEnabled(m_draft.isLoaded() && !m_saving);
}

// Brings every variant widget in line with the draft; run after each change to the rows, since the
// row and cell handlers hold row indexes that are valid only until the next rebuild.
void ProductFormScreen::refreshVariants()
{
    const bool on = m_draft.variantsOn();
    {
        // Blocking the signal stops this programmatic change from running switchToggled, which
        // could ask a question or change the draft again.
        const QSignalBlocker blocker(m_variantsSwitch);
        m_variantsSwitch->setChecked(on);
    }
    m_quantity->setVisible(!on);
    m_variantsBody->setVisible(on);
    // The table view is possible only while the draft reports isGrid; otherwise it falls back to
    // the list.
    if (!m_draft.isGrid())
        m_gridShown = false;
    m_gridButton->setVisible(m_draft.isGrid());
    m_gridButton->setText(m_gridShown ? QStringLiteral("عرض كقائمة") : QStringLiteral("عرض كجدول"));
    m_gridButton->setIconName(m_gridShown ? QStringLiteral("view_list") : QStringLiteral("table_chart"));
    m_rowsHost->setVisible(!m_gridShown);
    m_gridHost->setVisible(m_gridShown);
    m_addRowButton->setVisible(!m_gridShown);
    // Both are rebuilt every time; each clears its widgets and fills them only when its view is
    // the one shown.
    rebuildRows();
    rebuildGrid();
    fixTabOrder();
}

// Kit::retire is used rather than deleting the row at once, because the remove button clicked
// inside it may still be running its handler.
void ProductFormScreen::rebuildRows()
{
    // A row's own remove button may be the one whose click led here.
    for (const RowWidgets& widgets : std::as_const(m_rowWidgets))
        Kit::retire(widgets.row);
    m_rowWidgets.clear();
    if (m_gridShown)
        return;
    const QList<VariantRow>& rows = m_draft.rows();
    for (int i = 0; i < rows.size(); ++i) {
        const VariantRow& row = rows[i];
        RowWidgets widgets;
        widgets.row = new QWidget(m_rowsHost);
        widgets.row->setObjectName(QStringLiteral("variantRow"));
        auto* outer = new QVBoxLayout(widgets.row);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(2);
        auto* line = new QHBoxLayout;
        line->setSpacing(8);

        auto* size = new DropDown(QStringLiteral("المقاس"), QString(), widgets.row);
        size->setObjectName(QStringLiteral("rowSize"));
        for (const QString& preset : ProductDraft::presetSizes())
            size->addItem(preset, preset);
        QComboBox* combo = size->comboBox();
        combo->setEditable(true);
        // NoInsert keeps typed sizes out of the preset list; the row's own size is shown as edit
        // text even when it is not a preset.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setEditText(row.size);
        combo->lineEdit()->setAccessibleName(QStringLiteral("المقاس"));
        combo->setAccessibleName(QStringLiteral("المقاس"));
        // Each handler captures the row index `i`, which stays right because any change to the
        // number of rows rebuilds these widgets.
        connect(combo, &QComboBox::editTextChanged, this, [this, i](const QString& text) {
            m_draft.setRowSize(i, text);
            clearRowMessages();
        });
        line->addWidget(size, 1);
        widgets.size = combo;

        auto* color = new TextField(QStringLiteral("اللون"), QString(), widgets.row);
        color->setObjectName(QStringLiteral("rowColor"));
        color->setText(row.color);
        connect(color, &TextField::textChanged, this, [this, i](const QString& text) {
            m_draft.setRowColor(i, text);
            clearRowMessages();
        });
        line->addWidget(color, 1);
        widgets.color = color;

        auto* quantity = new TextField(QStringLiteral("الكمية"), QString(), widgets.row);
        quantity->setObjectName(QStringLiteral("rowQuantity"));
        quantity->setKeyboard(TextField::Keyboard::Number);
        quantity->setFixedWidth(kRowQuantityWidth);
        quantity->setText(row.quantity);
        connect(quantity, &TextField::textChanged, this, [this, i](const QString& text) {
            m_draft.setRowQuantity(i, text);
            clearRowMessages();
        });
        line->addWidget(quantity);
        widgets.quantity = quantity;

        auto* remove = new IconButton(QStringLiteral("close"), QStringLiteral("حذف المقاس"), widgets.row);
        remove->setObjectName(QStringLiteral("removeRowButton"));
        remove->setColor(Kit::theme().danger());
        Kit::onThemeChanged(remove, [remove] { remove->setColor(Kit::theme().danger()); });
        connect(remove, &QAbstractButton::clicked, this, [this, i] { removeRow(i); });
        line->addWidget(remove, 0, Qt::AlignVCenter);
        widgets.remove = remove;
        outer->addLayout(line);

        // Hidden until showProblems puts a message on this row.
        widgets.message = new TextLabel(QString(), TextStyle::BodySmall, TextColor::Role::Danger, widgets.row);
        widgets.message->setObjectName(QStringLiteral("rowMessage"));
        widgets.message->hide();
        outer->addWidget(widgets.message);

        m_rowsLayout->addWidget(widgets.row);
        m_rowWidgets.append(widgets);
    }
}

// Deletes every table widget directly; none of them can be the one whose click led here, since the
// toggle and add buttons live outside the table.
void ProductFormScreen::rebuildGrid()
{
    while (QLayoutItem* item = m_gridLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_gridCells.clear();
    m_gridFocus.clear();
    if (!m_gridShown)
        return;
    // Row 0 carries the colour headers and column 0 the size names. For sizes S, M and colours
    // black, white with rows for S/black, M/black and M/white, three cells are made and S/white
    // stays empty.
    const QStringList sizes = m_draft.gridSizes();
    const QStringList colors = m_draft.gridColors();
    auto* corner = new TextLabel(QStringLiteral("المقاس / اللون"), TextStyle::LabelMedium,
                                 TextColor::Role::TextSecondary, m_gridHost);
    m_gridLayout->addWidget(corner, 0, 0);
    for (int c = 0; c < colors.size(); ++c) {
        auto* head = new TextLabel(colors[c], TextStyle::LabelLarge, {}, m_gridHost);
        head->setAlignment(Qt::AlignCenter);
        m_gridLayout->addWidget(head, 0, c + 1);
    }
    for (int s = 0; s < sizes.size(); ++s) {
        m_gridLayout->addWidget(new TextLabel(sizes[s], TextStyle::LabelLarge, {}, m_gridHost), s + 1, 0);
        for (int c = 0; c < colors.size(); ++c) {
            const int row = m_draft.rowAt(sizes[s], colors[c]);
            if (row < 0)
                continue; // a gap in the table: that pair has no row
            auto* cell = new TextField(QString(), QString(), m_gridHost);
            cell->setObjectName(QStringLiteral("gridCell"));
            cell->setKeyboard(TextField::Keyboard::Number);
            cell->setText(m_draft.rows()[row].quantity);
            // The draft row index is stored on the cell so showProblems can find the cell for a
            // row's problem.
            cell->setProperty("variantRow", row);
            cell->editor()->setAccessibleName(sizes[s] + QStringLiteral(" / ") + colors[c]);
            connect(cell, &TextField::textChanged, this, [this, row, cell](const QString& text) {
                m_draft.setRowQuantity(row, text);
                cell->setValidationMessage(QString());
            });
            m_gridLayout->addWidget(cell, s + 1, c + 1);
            m_gridCells.append(cell);
            m_gridFocus.append(cell->editor());
        }
    }
    // The size names column keeps its natural width while the colour columns share the rest
    // equally.
    m_gridLayout->setColumnStretch(0, 0);
    for (int c = 0; c < colors.size(); ++c)
        m_gridLayout->setColumnStretch(c + 1, 1);
}

// Focus stays on the toggle button, which survives the rebuild unlike the rows and cells.
void ProductFormScreen::setGridShown(bool shown)
{
    if (shown && !m_draft.isGrid())
        return;
    m_gridShown = shown;
    refreshVariants();
    m_gridButton->setFocus();
}

// In the table, the cells in the order they were built: size by size, colour by colour within
// each. In the list, each row's size, colour, quantity and remove button in turn.
QList<QWidget*> ProductFormScreen::rowFocusOrder() const
{
    QList<QWidget*> order;
    if (m_gridShown)
        return m_gridFocus;
    for (const RowWidgets& widgets : m_rowWidgets)
        order << widgets.size << focusTarget(widgets.color) << focusTarget(widgets.quantity) << widgets.remove;
    return order;
}

// Chains setTabOrder across the page from top to bottom, skipping nulls such as the cancel button
// when adding.
void ProductFormScreen::fixTabOrder()
{
    // Rows made after the page was built would otherwise come last.
    QList<QWidget*> order = {m_pictureBox,
                             m_removePicture,
                             focusTarget(m_name),
                             focusTarget(m_price),
                             focusTarget(m_cost),
                             focusTarget(m_quantity),
                             focusTarget(m_category),
                             focusTarget(m_barcode),
                             focusTarget(m_description),
                             m_variantsSwitch,
                             m_retryButton,
                             m_combinationsButton,
                             m_gridButton};
    order << rowFocusOrder();
    order << m_addRowButton << m_saveButton;
    if (m_cancelButton)
        order << m_cancelButton;
    QWidget* previous = nullptr;
    for (QWidget* widget : std::as_const(order)) {
        if (!widget)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

// The new row can only be typed in the list view, so the table is left; focus goes to the new last
// row's size.
void ProductFormScreen::addRow()
{
    m_draft.addRow();
    m_gridShown = false;
    refreshVariants();
    if (!m_rowWidgets.isEmpty())
        m_rowWidgets.last().size->setFocus();
}

// Ignored while a question or save is open or for an index out of range. Confirmation is asked
// only when the row holds pieces in stock, showing their count.
QCoro::Task<void> ProductFormScreen::removeRow(int row)
{
    if (m_asking || m_saving || row < 0 || row >= m_draft.rows().size())
        co_return;
    QPointer<ProductFormScreen> self(this);
    const qint64 pieces = m_draft.piecesInRow(row);
    if (pieces > 0) {
        // While the question is open, save, other removals and combinations are refused.
        m_asking = true;
        auto asking = confirm(this, QStringLiteral("حذف المقاس"),
                              QStringLiteral("يحتوي هذا المقاس على ") + QString::number(pieces)
                                  + QStringLiteral(" قطعة في المخزون ستُحذف معه. هل تريد حذفه؟"),
                              QStringLiteral("حذف"));
        const bool removing = co_await asking;
        if (!self)
            co_return;
        m_asking = false;
        if (!removing)
            co_return;
    }
    m_draft.removeRow(row);
    refreshVariants();
    // The keyboard stays in the list: on the row that took this one's place,
    // else on the add button.
    if (row < m_rowWidgets.size())
        m_rowWidgets[row].size->setFocus();
    else
        m_addRowButton->setFocus();
}

// Turning on, or turning off when the draft is already off, just follows the switch.
QCoro::Task<void> ProductFormScreen::switchToggled(bool on)
{
    if (on || !m_draft.variantsOn()) {
        m_draft.setVariantsOn(on);
        refreshVariants();
        co_return;
    }
    // Turning off: ask when the save would then take away more stored sizes
    // than it already would.
    const int removedBefore = m_draft.variantsRemoved();
    m_draft.setVariantsOn(false);
    const int removed = m_draft.variantsRemoved();
    if (removed > removedBefore && !m_asking) {
        QPointer<ProductFormScreen> self(this);
        m_asking = true;
        auto asking = confirm(this, QStringLiteral("إيقاف المقاسات"),
                              QStringLiteral("سيتم عند الحفظ حذف ") + QString::number(removed)
                                  + QStringLiteral(" مقاس وما فيها من ") + QString::number(m_draft.piecesRemoved())
                                  + QStringLiteral(" قطعة. هل تريد المتابعة؟"),
                              QStringLiteral("متابعة"));
        const bool going = co_await asking;
        if (!self)
            co_return;
        m_asking = false;
        // Declining turns the draft back on; refreshVariants then puts the switch back, since the
        // user's toggle had already moved it.
        if (!going)
            m_draft.setVariantsOn(true);
    }
    refreshVariants();
}

// Refused while a question or save is open. The dialog lives in a unique_ptr so it is destroyed
// when the coroutine ends.
QCoro::Task<void> ProductFormScreen::makeCombinations()
{
    if (m_asking || m_saving)
        co_return;
    QPointer<ProductFormScreen> self(this);
    std::unique_ptr<CombinationsDialog> dialog = std::make_unique<CombinationsDialog>(this);
    m_asking = true;
    auto running = Dialogs::run(dialog.get());
    const int result = co_await running;
    if (!self)
        co_return;
    m_asking = false;
    if (result == QDialog::Accepted) {
        // Both texts go through splitList, so commas or spaces separate entries.
        m_draft.addCombinations(splitList(dialog->sizes()), splitList(dialog->colors()));
        // A full table of sizes and colours reads best as one.
        if (m_draft.isGrid() && m_draft.gridSizes().size() * m_draft.gridColors().size() == m_draft.rows().size())
            m_gridShown = m_draft.gridColors().size() > 1;
        refreshVariants();
    }
    m_combinationsButton->setFocus();
}

// Table cell messages are not touched here; each cell clears its own message when its text
// changes.
void ProductFormScreen::clearRowMessages()
{
    m_variantsMessage->hide();
    for (const RowWidgets& widgets : std::as_const(m_rowWidgets))
        widgets.message->hide();
}

// Puts each problem's message on its field and gives focus to the first problem's widget in list
// order.
void ProductFormScreen::showProblems(const QList<DraftProblem>& problems)
{
    QWidget* first = nullptr;
    auto note = [&first](QWidget* target) {
        if (!first)
            first = target;
    };
    for (const DraftProblem& problem : problems) {
        switch (problem.field) {
        case DraftField::Name:
            m_name->setValidationMessage(problem.message);
            note(m_name->editor());
            break;
        case DraftField::Price:
            m_price->setValidationMessage(problem.message);
            note(m_price->editor());
            break;
        case DraftField::Cost:
            m_cost->setValidationMessage(problem.message);
            note(m_cost->editor());
            break;
        case DraftField::Quantity:
            m_quantity->setValidationMessage(problem.message);
            note(m_quantity->editor());
            break;
        case DraftField::Variants:
            m_variantsMessage->setText(problem.message);
            m_variantsMessage->show();
            // With no rows yet, focus goes to the add button, since there is no size to type in.
            note(m_rowWidgets.isEmpty() ? static_cast<QWidget*>(m_addRowButton) : m_rowWidgets.first().size);
            break;
        case DraftField::VariantRow:
            // In the table, every cell whose stored row index matches gets the message; a row with
            // no cell in the table shows none. In the list, the row is checked against the widgets
            // before use.
            if (m_gridShown) {
                for (TextField* cell : std::as_const(m_gridCells)) {
                    if (cell->property("variantRow").toInt() == problem.row) {
                        cell->setValidationMessage(problem.message);
                        note(cell->editor());
                    }
                }
            } else if (problem.row >= 0 && problem.row < m_rowWidgets.size()) {
                m_rowWidgets[problem.row].message->setText(problem.message);
                m_rowWidgets[problem.row].message->show();
                note(m_rowWidgets[problem.row].quantity->editor());
            }
            break;
        }
    }
    if (first)
        first->setFocus();
}

// Refused while saving or asking, before the draft is loaded, or while the save button is
// disabled. Problems are shown on the fields without storing anything.
QCoro::Task<void> ProductFormScreen::save()
{
    if (m_saving || m_asking || !m_draft.isLoaded() || !m_saveButton->isEnabled())
        co_return;
    clearRowMessages();
    const QList<DraftProblem> problems = m_draft.problems();
    if (!problems.isEmpty()) {
        showProblems(problems);
        co_return;
    }
    QPointer<ProductFormScreen> self(this);
    // The switch and the back action are disabled so the draft and the page stay put until the
    // store call ends.
    m_saving = true;
    m_saveButton->setBusy(true);
    m_variantsSwitch->setEnabled(false);
    setBackEnabled(false);
    const Product product = m_draft.buildProduct();
    CatalogueService& catalogue = m_context.catalogue;
    // Starts as the product's own id for an update and is replaced by the new id returned by an
    // insert.
    std::optional<qint64> id = product.id;
    try {
        if (product.id) {
            // The stock goes as the changes typed, so that what was sold,
            // returned or delivered while the form was open is kept.
            auto updating =
                catalogue.updateProductWithVariants(product, m_draft.quantityChange(), m_draft.buildChanges());
            co_await updating;
        } else {
            // A new product is stored with all its variant rows at once, and the call yields its
            // new id.
            auto inserting = catalogue.insertProductWithVariants(product, m_draft.buildVariants());
            id = co_await inserting;
        }
    } catch (const DuplicateBarcodeError& e) {
        // Logged, then shown on the barcode field with the name of the product that already has
        // it, instead of in the message bar.
        failures::logFailure(e, "saving a product");
        if (!self)
            co_return;
        m_saving = false;
        m_saveButton->setBusy(false);
        setBackEnabled(true);
        updateSaveEnabled();
        m_barcode->setValidationMessage(QStringLiteral("الباركود مستخدم للمنتج ")
                                        + QString::fromStdString(e.otherProductName()));
        m_barcode->setFocus();
        co_return;
    } catch (const std::exception& e) {
        // Worked out before the page check because it uses only the exception.
        const QString reason = failures::reasonInArabic(e, "saving a product");
        if (!self)
            co_return;
        // Nothing was stored: the form stays as typed and can be saved again.
        m_saving = false;
        m_saveButton->setBusy(false);
        setBackEnabled(true);
        updateSaveEnabled();
        showMessage(this, QStringLiteral("تعذر حفظ المنتج: ") + reason);
        co_return;
    }
    if (!self)
        co_return;
    // Kept as m_savedId so the saved product's id can be read after the page ends.
    m_savedId = id;
    setBackEnabled(true);
    showMessage(this, product.id ? QStringLiteral("تم تعديل المنتج") : QStringLiteral("تمت إضافة المنتج"));
    // Ends the page with true, the result addProduct waits for before running its callback.
    finish(true);
}
