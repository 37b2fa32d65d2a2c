#pragma once
// Enters a new product or changes one: its texts, picture and, for a garment,
// its size/colour rows, each with its own stock. Ends with true after a save.
//
// The page is a view over a ProductDraft: typed texts go into the draft, the
// draft's problems show under their fields on save, and the draft builds the
// records that are stored. An edited product's rows are read first; until
// they are, nothing can be saved.
#include "core/records/product.h"
#include "core/rules/product_draft.h"
#include "ui/app/app_context.h"
#include "ui/kit/page_stack.h"
#include "ui/kit/states.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QPointer>

#include <optional>

class Card;
class KitButton;
class KitForm;
class QGridLayout;
class QVBoxLayout;
class Switch;
class TextField;
class TextLabel;

class ProductFormScreen : public Page
{
    Q_OBJECT
public:
    // Without a product: a new one. With one (it has an id): that product.
    ProductFormScreen(const AppContext& context, std::optional<Product> product, QWidget* parent = nullptr);

    // What a screen of a shop with no products says ("أضف منتجك الأول"); its
    // button runs `open`.
    static FirstStep firstProductStep(std::function<void()> open);
    // Opens a new product's form over `from`'s window; `added` runs after a
    // save while `from` is still there.
    static QCoro::Task<void> addProduct(QWidget* from, AppContext context, std::function<void()> added);

    const ProductDraft& draft() const { return m_draft; }
    bool isEditing() const { return m_draft.isEditing(); }
    bool isSaving() const { return m_saving; }
    // The id of the product stored by the last successful save.
    std::optional<qint64> savedId() const { return m_savedId; }

    TextField* nameField() const { return m_name; }
    TextField* priceField() const { return m_price; }
    TextField* costField() const { return m_cost; }
    TextField* quantityField() const { return m_quantity; }
    TextField* categoryField() const { return m_category; }
    TextField* barcodeField() const { return m_barcode; }
    TextField* descriptionField() const { return m_description; }
    Card* pictureBox() const { return m_pictureBox; }
    KitButton* removePictureButton() const { return m_removePicture; }
    Switch* variantsSwitch() const { return m_variantsSwitch; }
    KitButton* combinationsButton() const { return m_combinationsButton; }
    KitButton* gridButton() const { return m_gridButton; }
    KitButton* addRowButton() const { return m_addRowButton; }
    KitButton* saveButton() const { return m_saveButton; }
    KitButton* cancelButton() const { return m_cancelButton; }
    // The message at the variants panel (a refusal or a failed read); empty when none.
    QString variantsMessage() const;
    // Whether the rows show as a size × colour table.
    bool isGridShown() const { return m_gridShown; }

    QCoro::Task<void> save();
    QCoro::Task<void> pickPicture();
    void removePicture();
    // Reads an edited product's rows (again after a failure).
    QCoro::Task<void> loadVariants();
    // Asks for a list of sizes and one of colours and adds a row for each pair.
    QCoro::Task<void> makeCombinations();
    QCoro::Task<void> removeRow(int row);
    void addRow();
    void setGridShown(bool shown);

    // Splits a typed list: at commas (Latin or Arabic) when it has any, else
    // at spaces; entries trimmed, blank ones dropped.
    static QStringList splitList(const QString& text);

private:
    // The page, top to bottom.
    void buildPicture();
    void buildFields();
    void buildVariantsPanel();
    QWidget* buildVariantsBody();
    // The form's save (and cancel) buttons, for the bar below the column.
    QList<QWidget*> buildButtons();
    QCoro::Task<void> switchToggled(bool on);
    void refreshPicture();
    void refreshVariants();
    void rebuildRows();
    void rebuildGrid();
    void updateSaveEnabled();
    void showProblems(const QList<DraftProblem>& problems);
    void clearRowMessages();
    void fixTabOrder();
    QList<QWidget*> rowFocusOrder() const;

    AppContext m_context;
    ProductDraft m_draft;
    KitForm* m_form = nullptr;
    Card* m_pictureBox = nullptr;
    QWidget* m_picture = nullptr;
    QWidget* m_picturePlaceholder = nullptr;
    KitButton* m_removePicture = nullptr;
    TextField* m_name = nullptr;
    TextField* m_price = nullptr;
    TextField* m_cost = nullptr;
    TextField* m_quantity = nullptr;
    TextField* m_category = nullptr;
    TextField* m_barcode = nullptr;
    TextField* m_description = nullptr;
    Card* m_variantsPanel = nullptr;
    Switch* m_variantsSwitch = nullptr;
    TextLabel* m_loadProblem = nullptr;
    KitButton* m_retryButton = nullptr;
    QWidget* m_variantsBody = nullptr;
    TextLabel* m_variantsMessage = nullptr;
    KitButton* m_combinationsButton = nullptr;
    KitButton* m_gridButton = nullptr;
    QWidget* m_rowsHost = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QWidget* m_gridHost = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    KitButton* m_addRowButton = nullptr;
    KitButton* m_saveButton = nullptr;
    KitButton* m_cancelButton = nullptr;
    // One entry per draft row while the list shows: its widget and message.
    struct RowWidgets
    {
        QWidget* row = nullptr;
        QWidget* size = nullptr; // the size drop-down's editor
        TextField* color = nullptr;
        TextField* quantity = nullptr;
        QWidget* remove = nullptr;
        TextLabel* message = nullptr;
    };
    QList<RowWidgets> m_rowWidgets;
    QList<TextField*> m_gridCells;
    QList<QWidget*> m_gridFocus;
    bool m_saving = false;
    bool m_asking = false;
    bool m_gridShown = false;
    bool m_loadFailed = false;
    std::optional<qint64> m_savedId;
};
