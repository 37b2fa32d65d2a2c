// The customer form driven from the keyboard: where it opens, the Tab order,
// Enter submitting a valid form and Escape guarding unsaved changes.
#include "core/db/areas/data_areas.h"
#include "core/db/database_service.h"
#include "support/screen_harness.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/page_stack.h"
#include "ui/kit/text_field.h"
#include "ui/screens/customers/customer_form_screen.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <optional>

// Lets QVariant carry std::optional<bool>. Without it, QSignalSpy could not hand back the argument
// of the finished signal, which value<std::optional<bool>>() reads.
Q_DECLARE_METATYPE(std::optional<bool>)

namespace
{

// The title expected on the discard-changes confirmation. It is compared with the KitDialog title
// the hook reads.
const QString kLeaveTitle = QStringLiteral("تجاهل التغييرات؟");

// Built without an id. open(true) stores it and fills the id in afterwards.
Customer storedCustomer()
{
    Customer customer;
    customer.name = QStringLiteral("Ahmed Hassan");
    customer.phone = QStringLiteral("0100");
    customer.notes = QStringLiteral("first line");
    return customer;
}

} // namespace

class TestCustomerFormScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScreenHarness> m_harness;
    CustomerFormScreen* m_form = nullptr;

    // When editing, the customer is inserted through the catalogue first, so the form receives a
    // customer with a real stored id. When adding, the form gets nullopt. The window is activated
    // and awaited because focus checks and key clicks need an active window.
    void open(bool editing)
    {
        std::optional<Customer> customer;
        if (editing) {
            customer = storedCustomer();
            customer->id = awaitResult(DataAreas::shared().catalogue.insertCustomer(*customer));
        }
        m_form = new CustomerFormScreen(ScreenHarness::context(), customer);
        m_harness->show(m_form);
        QApplication::setActiveWindow(m_harness->window());
        QVERIFY(QTest::qWaitForWindowActive(m_harness->window()));
    }

    int customerCount() { return m_harness->db().scalar(QStringLiteral("SELECT COUNT(*) FROM customers")).toInt(); }

    // Found by object name on the form. The Tab order tests expect it between the form's buttons
    // and the name field.
    QWidget* backButton() { return m_form->findChild<QWidget*>(QStringLiteral("page_back")); }

private Q_SLOTS:
    void init() { m_harness = std::make_unique<ScreenHarness>(); }

    void cleanup()
    {
        m_form = nullptr;
        m_harness.reset();
    }

    void opensOnTheFirstFieldAndTabsInReadingOrder_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("adding") << false;
        QTest::newRow("editing") << true;
    }

    // The name field has focus on open. Tab runs phone, email, address, notes and save, then
    // cancel only when editing, then back, and finally wraps to name. The loop presses Tab once
    // per expected stop, so focus ends on name again.
    void opensOnTheFirstFieldAndTabsInReadingOrder()
    {
        QFETCH(bool, editing);
        open(editing);
        QCOMPARE(QApplication::focusWidget(), m_form->nameField()->editor());

        QList<QWidget*> expected = {m_form->phoneField()->editor(), m_form->emailField()->editor(),
                                    m_form->addressField()->editor(), m_form->notesField()->editor(),
                                    m_form->saveButton()};
        if (editing)
            expected << m_form->cancelButton();
        expected << backButton() << m_form->nameField()->editor();
        QList<QWidget*> forward;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward << QApplication::focusWidget();
        }
        QCOMPARE(forward, expected);

        // Shift+Tab walks the same stops backwards.
        QList<QWidget*> backward;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            backward << QApplication::focusWidget();
        }
        // Shift+Tab from name visits the stops in reverse, ending on name. When adding, that is
        // back, save, notes, address, email, phone, name. The list is built by dropping the last
        // stop, reversing the rest and appending name.
        QList<QWidget*> reversed(expected.rbegin() + 1, expected.rend());
        reversed << expected.last();
        QCOMPARE(backward, reversed);
    }

    // An empty `storedName` marks rows where Enter must be refused. In the other rows the name is
    // stored trimmed, so "  Karim " becomes "Karim".
    void enterSubmitsOnlyAValidForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("enterIn");
        QTest::addColumn<QString>("storedName");
        QTest::newRow("valid, enter in the name")
            << QStringLiteral("  Karim ") << QStringLiteral("nameField") << QStringLiteral("Karim");
        QTest::newRow("valid, enter in the phone")
            << QStringLiteral("Nour") << QStringLiteral("phoneField") << QStringLiteral("Nour");
        QTest::newRow("blank name, enter in the address")
            << QStringLiteral("   ") << QStringLiteral("addressField") << QString();
        QTest::newRow("empty name, enter in the name") << QString() << QStringLiteral("nameField") << QString();
    }

    // Return in a single-line field submits the form. A refused submit puts focus back on the name
    // field with its message and keeps the other input, such as the phone. An accepted submit
    // emits finished with true.
    void enterSubmitsOnlyAValidForm()
    {
        QFETCH(QString, name);
        QFETCH(QString, enterIn);
        QFETCH(QString, storedName);
        open(false);
        QSignalSpy finished(m_form, &Page::finished);
        QTest::keyClicks(m_form->nameField()->lineEdit(), name);
        QTest::keyClicks(m_form->phoneField()->lineEdit(), QStringLiteral("0111"));
        auto* field = m_form->findChild<TextField*>(enterIn);
        QVERIFY(field);
        field->setFocus();
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);

        if (storedName.isEmpty()) {
            QCOMPARE(QApplication::focusWidget(), m_form->nameField()->editor());
            QCOMPARE(m_form->nameField()->validationMessage(), QStringLiteral("أدخل اسم العميل"));
            QVERIFY(!m_form->isSaving());
            // settle runs before the spy is read, so a late finished signal would still be caught.
            settle();
            QCOMPARE(finished.size(), 0);
            QCOMPARE(customerCount(), 0);
            QCOMPARE(m_form->phoneField()->text(), QStringLiteral("0111"));
            return;
        }
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().value<std::optional<bool>>(), std::optional<bool>(true));
        QCOMPARE(customerCount(), 1);
        QCOMPARE(m_harness->db().scalar(QStringLiteral("SELECT name FROM customers")).toString(), storedName);
    }

    // In the notes field, Return inserts a newline even when the name is valid. The form stays
    // open and nothing is stored.
    void enterInTheNotesStartsANewLine()
    {
        open(false);
        m_form->nameField()->setText(QStringLiteral("Nour"));
        m_form->notesField()->setFocus();
        QTest::keyClicks(m_form->notesField()->editor(), QStringLiteral("a"));
        QTest::keyClick(m_form->notesField()->editor(), Qt::Key_Return);
        settle();
        QCOMPARE(m_form->notesField()->text(), QStringLiteral("a\n"));
        QVERIFY(!m_form->isFinished());
        QCOMPARE(customerCount(), 0);
    }

    // `answer` applies only to rows where a dialog is expected. The untouched rows pass -1, which
    // is never used, because no dialog opens. Cancelled keeps the form open and Confirmed leaves
    // it.
    void escapeAsksOnlyWhenSomethingChanged_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("change");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("left");
        QTest::newRow("new form untouched") << false << false << -1 << false << true;
        QTest::newRow("stored customer untouched") << true << false << -1 << false << true;
        QTest::newRow("typed, stay") << false << true << ConfirmDialog::Cancelled << true << false;
        QTest::newRow("edited, stay") << true << true << ConfirmDialog::Cancelled << true << false;
        QTest::newRow("typed, leave") << false << true << ConfirmDialog::Confirmed << true << true;
    }

    void escapeAsksOnlyWhenSomethingChanged()
    {
        QFETCH(bool, editing);
        QFETCH(bool, change);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, left);
        open(editing);
        const int before = customerCount();
        if (change)
            QTest::keyClicks(m_form->notesField()->editor(), QStringLiteral("x"));
        QString askedTitle;
        // The hook captures the test's locals by reference and closes the dialog with `answer`.
        // `askedTitle` stays empty when no dialog opens.
        Dialogs::setOpenedHook([&](QDialog* dialog) {
            auto* kitDialog = qobject_cast<KitDialog*>(dialog);
            askedTitle = kitDialog ? kitDialog->title() : QStringLiteral("?");
            dialog->done(answer);
        });
        QSignalSpy finished(m_form, &Page::finished);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

        if (left) {
            QTRY_COMPARE(finished.size(), 1);
            // Leaving without saving emits finished with nullopt, unlike the true sent after a
            // save.
            QCOMPARE(finished.first().first().value<std::optional<bool>>(), std::nullopt);
        } else {
            settle();
            QCOMPARE(finished.size(), 0);
            QVERIFY(m_form->isVisible());
            QVERIFY(m_form->notesField()->text().contains(QLatin1Char('x')));
        }
        QCOMPARE(askedTitle, asked ? kLeaveTitle : QString());
        // No answer to Escape stores or removes a customer.
        QCOMPARE(customerCount(), before);
    }
};

QTEST_MAIN(TestCustomerFormScreen)
#include "test_customer_form_screen.moc"
