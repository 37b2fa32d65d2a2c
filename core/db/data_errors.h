#pragma once
// Refusals of the data layer that are not SQLite's own errors: the shop's
// file held by another copy of the program, a file of another program, an
// overpayment and inputs the data layer does not store. Each carries an
// English technical detail in what(); the screens choose the words.
#include <cstdint>
#include <stdexcept>
#include <string>

// Another process holds the lock beside the shop's file.
class DatabaseInUseError : public std::runtime_error
{
public:
    DatabaseInUseError(const std::string& path, std::int64_t holderPid)
        : std::runtime_error(path + " is open in another process"
                             + (holderPid > 0 ? " (pid " + std::to_string(holderPid) + ")" : std::string()))
        , m_path(path)
    { }

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// A database that holds tables, none of them the shop's: another program's
// file. It is left exactly as it was.
class ForeignDatabaseError : public std::runtime_error
{
public:
    explicit ForeignDatabaseError(const std::string& path)
        : std::runtime_error(path + " is a database of another program (none of the shop's tables)")
        , m_path(path)
    { }

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// A payment larger than what the customer owes at the moment it is paid.
// Nothing is stored.
class OverpaymentError : public std::runtime_error
{
public:
    OverpaymentError(double amount, double balance)
        : std::runtime_error("payment of " + std::to_string(amount) + " is more than the balance of "
                             + std::to_string(balance))
        , m_balance(balance)
    { }

    // The customer's balance when the payment was refused.
    double balance() const { return m_balance; }

private:
    double m_balance;
};

// A return that would take back more pieces of a line than were sold, or
// refund more than the sale's total, counting every return stored before it
// (two return pages on one sale, a double press). Nothing is stored.
class ReturnLimitError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A product given a non-empty barcode that another product already has: a
// scan could not tell them apart. Nothing is stored.
class DuplicateBarcodeError : public std::runtime_error
{
public:
    DuplicateBarcodeError(const std::string& barcode, const std::string& otherProductName)
        : std::runtime_error("the barcode " + barcode + " belongs to the product " + otherProductName)
        , m_otherProductName(otherProductName)
    { }

    // The name of the product that has the barcode (UTF-8).
    const std::string& otherProductName() const { return m_otherProductName; }

private:
    std::string m_otherProductName;
};

// An input the data layer refuses: a negative amount, a record that does not
// exist, an invalid date-time, an overlong search text, an amount that is not
// whole cents, a line of no pieces. A refused write stores nothing. When the
// refusal is about one field, field() names its column ("quantity",
// "unit_price", "customer_id", "items" for the list of lines) and line() the
// line it is on (from 1; 0 for a field of the record itself).
class InvalidInputError : public std::invalid_argument
{
public:
    explicit InvalidInputError(const std::string& detail)
        : std::invalid_argument(detail)
    { }

    InvalidInputError(const std::string& operation, const std::string& field, int line, const std::string& detail)
        : std::invalid_argument(operation + ": " + (line > 0 ? "line " + std::to_string(line) + " " : std::string())
                                + field + " " + detail + "; nothing stored")
        , m_field(field)
        , m_line(line)
    { }

    const std::string& field() const { return m_field; }
    int line() const { return m_line; }

private:
    std::string m_field;
    int m_line = 0;
};

// A sale or delivery line, or a product form's row, naming a size and colour
// its product no longer has (removed from the product after the line was
// picked or the form read, and no variant of that size and colour left).
// Nothing is stored; the line is picked again from the product as it is now.
class VariantGoneError : public InvalidInputError
{
public:
    using InvalidInputError::InvalidInputError;
};
