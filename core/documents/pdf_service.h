#pragma once
// The printable invoice of one sale: an A4 document, laid out right to left
// in the Cairo fonts, built afresh on every call from the sale, its lines and
// the shop's details. The same layout is rendered into a PDF (bytes) or into
// any other paged device such as a printer.
#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

#include "core/records/sale.h"
#include "core/records/sale_item.h"

class QPagedPaintDevice;
class SettingsService;

// The receipt could not be built: a font file is missing or unreadable, or the
// PDF writer failed. what() is a readable UTF-8 message.
class ReceiptError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The shop's details printed at the head of a receipt and the currency word
// of its amounts.
struct ReceiptShop
{
    QString name;
    QString phone;
    QString address;
    std::optional<QString> logoPath;
    QString currency;

    static ReceiptShop fromSettings(const SettingsService& settings);

    // The logo scaled down to at most `maxPixels` a side, or nothing when
    // there is no path, no file or no picture in it.
    std::optional<QImage> logo(int maxPixels) const;
};

class PdfService
{
public:
    // Print job name of every receipt.
    static constexpr const char* kJobName = "Document";

    // The application's one service, reading its fonts from Fonts::fontsDir().
    static PdfService& instance();

    // `fontsDir` holds Cairo-Regular.ttf and Cairo-Bold.ttf; empty means the
    // application's fonts folder.
    explicit PdfService(QString fontsDir = {});

    // The receipt as a PDF document. Throws ReceiptError when a font cannot be
    // loaded or the writer fails. A logo that is missing or unreadable is left
    // out without an error.
    QByteArray buildReceiptPdf(const Sale& sale, const QList<SaleItem>& items, const ReceiptShop& shop) const;
    // The same with the shop's details from SettingsService::instance().
    QByteArray buildReceiptPdf(const Sale& sale, const QList<SaleItem>& items) const;

    // Lays the receipt out on `device` (its page size and margins as set by the
    // caller) and paints every page, starting new pages as needed. The painter
    // is opened and closed here. Throws ReceiptError like buildReceiptPdf.
    void renderReceipt(QPagedPaintDevice& device, const Sale& sale, const QList<SaleItem>& items,
                       const ReceiptShop& shop) const;

    // "invoice_A-000042.pdf" (the number the receipt shows), or
    // "invoice_receipt.pdf" for a sale not stored.
    static QString receiptFileName(const Sale& sale);
    // Two decimals, a space and the currency word: "150.00 ج.م".
    static QString formatMoney(const QString& currency, double amount);
    // "2025-03-05 09:07".
    static QString formatDateTime(const QDateTime& time);

private:
    QString fontsDir() const;

    QString m_fontsDir;
};
