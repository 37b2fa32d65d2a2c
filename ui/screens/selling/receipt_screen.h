#pragma once
// One sale's invoice on screen, laid out like a till receipt on a white card,
// with print, save as PDF, the till's receipt printer (when one is set) and
// done. Changes nothing in the data.
#include "core/records/sale.h"
#include "core/records/sale_item.h"
#include "ui/app/app_context.h"
#include "ui/kit/page_stack.h"

#include <QList>
#include <QPointer>

#include <QCoro/QCoroTask>

class QScrollArea;

class ReceiptScreen : public Page
{
    Q_OBJECT
public:
    ReceiptScreen(const AppContext& context, Sale sale, QList<SaleItem> items, QWidget* parent = nullptr);

    // The receipt through the print dialog, and saved as a PDF file. A
    // failure shows in the message bar.
    QCoro::Task<void> print();
    QCoro::Task<void> savePdf();
    // The receipt on the till's receipt printer.
    QCoro::Task<void> printThermal();

    // Prints `sale` on the receipt printer of the settings, with the drawer's
    // kick in the job when `openDrawer`. Runs behind the window and lives on
    // its own: a failure shows in the message bar of `anchor`'s window (when
    // it still exists) with "إعادة الطباعة", which prints the same receipt
    // again without the drawer. Never touches the stored sale.
    static QCoro::Task<void> printOnReceiptPrinter(AppContext context, QPointer<QWidget> anchor, Sale sale,
                                                   QList<SaleItem> items, bool openDrawer);
    // Sends the cash drawer's pulse through the receipt printer of the
    // settings; a failure shows "تعذر فتح الدرج: " and the reason in the
    // message bar of `anchor`'s window. Completes when the printer answered.
    static QCoro::Task<void> openCashDrawer(AppContext context, QPointer<QWidget> anchor);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Draws the card again from the sale and the shop settings in force.
    void rebuildCard();
    // Shows the receipt printer's actions when a printer is set.
    void refreshPrinterAction();
    QCoro::Task<void> openDrawer();

    AppContext m_context;
    Sale m_sale;
    QList<SaleItem> m_items;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_doneButton = nullptr;
    QWidget* m_thermalButton = nullptr;
    QWidget* m_drawerButton = nullptr;
    bool m_drawerRunning = false;
    bool m_outputRunning = false;
};
