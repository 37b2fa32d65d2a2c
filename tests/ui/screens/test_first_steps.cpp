// A new shop's screens say what to do first and take the owner there: with
// nothing in the shop, each shows its first step, whose button opens the
// form that adds the first one; a search or filter that finds nothing keeps
// the list's own words, and a shop with something to show shows it.
#include "support/screen_harness.h"
#include "support/shop_builders.h"
#include "ui/kit/buttons.h"
#include "ui/kit/list_scaffold.h"
#include "ui/kit/page_stack.h"
#include "ui/kit/search_field.h"
#include "ui/kit/states.h"
#include "ui/screens/buying/supplier_form_screen.h"
#include "ui/screens/customers/customer_form_screen.h"
#include "ui/screens/screen_registry.h"
#include "ui/screens/stock/product_form_screen.h"

#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

namespace
{

QWidget* build(const QString& name)
{
    for (const ScreenRegistry::Entry& entry : ScreenRegistry::entries()) {
        if (entry.name == name)
            return entry.create(ScreenHarness::context(), nullptr);
    }
    return nullptr;
}

// The empty state on show with its first step, if any.
EmptyState* shownFirstStep(QWidget* screen)
{
    for (EmptyState* state : screen->findChildren<EmptyState*>()) {
        if (state->isVisibleTo(screen) && state->isFirstStepShown())
            return state;
    }
    return nullptr;
}

ListScaffold* scaffold(QWidget* screen)
{
    return screen->findChild<ListScaffold*>();
}

using IsPage = std::function<bool(QWidget*)>;

template <typename T>
IsPage pageOf()
{
    return [](QWidget* page) { return qobject_cast<T*>(page) != nullptr; };
}

} // namespace

Q_DECLARE_METATYPE(IsPage)

class TestFirstSteps : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScreenHarness> m_harness;

private Q_SLOTS:
    void init() { m_harness = std::make_unique<ScreenHarness>(); }
    void cleanup() { m_harness.reset(); }

    void firstStepOpensItsForm_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("action");
        QTest::addColumn<IsPage>("opens");
        const QString firstProduct = QStringLiteral("أضف منتجك الأول");
        QTest::newRow("dashboard") << QStringLiteral("dashboard") << firstProduct << pageOf<ProductFormScreen>();
        QTest::newRow("till") << QStringLiteral("pos") << firstProduct << pageOf<ProductFormScreen>();
        QTest::newRow("stock") << QStringLiteral("inventory") << firstProduct << pageOf<ProductFormScreen>();
        QTest::newRow("customers") << QStringLiteral("customers") << QStringLiteral("أضف عميلك الأول")
                                   << pageOf<CustomerFormScreen>();
        QTest::newRow("suppliers") << QStringLiteral("suppliers") << QStringLiteral("أضف موردك الأول")
                                   << pageOf<SupplierFormScreen>();
    }

    void firstStepOpensItsForm()
    {
        QFETCH(QString, screen);
        QFETCH(QString, action);
        QFETCH(IsPage, opens);
        QWidget* page = build(screen);
        m_harness->show(page);
        QTRY_VERIFY(shownFirstStep(page));
        KitButton* button = shownFirstStep(page)->action();
        QCOMPARE(button->text(), action);
        QCOMPARE(button->accessibleName(), action);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(PageStack::topPage(page) && opens(PageStack::topPage(page)));
    }

    // A product added from the till's first step shows at once.
    void productAddedFromTheTillShows()
    {
        QWidget* page = build(QStringLiteral("pos"));
        m_harness->show(page);
        QTRY_VERIFY(shownFirstStep(page));
        QTest::mouseClick(shownFirstStep(page)->action(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<ProductFormScreen*>(PageStack::topPage(page)));
        shop::addProduct(QStringLiteral("Shirt"), 100, 60, 4);
        static_cast<Page*>(PageStack::topPage(page))->finish(true);
        QTRY_VERIFY(scaffold(page)->isListShown());
    }

    // Typing what no customer is called says so in the list's own words.
    void searchThatFindsNothingKeepsItsWords_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("title");
        QTest::newRow("till") << QStringLiteral("pos") << QStringLiteral("لا توجد منتجات مطابقة");
        QTest::newRow("customers") << QStringLiteral("customers") << QStringLiteral("لا يوجد عملاء");
    }

    void searchThatFindsNothingKeepsItsWords()
    {
        QFETCH(QString, screen);
        QFETCH(QString, title);
        QWidget* page = build(screen);
        m_harness->show(page);
        QTRY_VERIFY(shownFirstStep(page));
        SearchField* search = page->findChildren<SearchField*>().value(0);
        QVERIFY(search);
        search->lineEdit()->setText(QStringLiteral("zzz"));
        QTest::keyClick(search->lineEdit(), Qt::Key_Return);
        EmptyState* empty = scaffold(page)->emptyState();
        QTRY_VERIFY(empty->isVisible() && !empty->isFirstStepShown());
        QCOMPARE(empty->title(), title);
        QVERIFY(!empty->action()->isVisible());
    }

    // A shop with products is not told to add its first.
    void shopWithProductsShowsNoFirstStep_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("dashboard") << QStringLiteral("dashboard");
        QTest::newRow("till") << QStringLiteral("pos");
    }

    void shopWithProductsShowsNoFirstStep()
    {
        QFETCH(QString, screen);
        shop::addProduct(QStringLiteral("Shirt"), 100, 60, 4);
        QWidget* page = build(screen);
        m_harness->show(page);
        settle();
        QVERIFY(!shownFirstStep(page));
    }
};

QTEST_MAIN(TestFirstSteps)
#include "test_first_steps.moc"
