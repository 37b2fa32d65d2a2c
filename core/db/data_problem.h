#pragma once
// What kind of trouble the shop's file or server is in, read from the
// exception a data operation ended with. The screens turn a kind into the
// words the user reads.
#include <exception>

enum class DataProblem
{
    NotADatabase, // the file is not an SQLite database
    Damaged, // an SQLite database with broken pages
    NoPermission, // the file or its folder cannot be opened
    DiskFull,
    InUse, // another copy of the program holds the file
    ForeignFile, // another program's database
    ReadOnly, // the file can be read but not written
    // The shop's server.
    ServerUnreachable, // no answer, or the connection broke
    LoginRefused, // the user name or password was refused
    NoSuchDatabase, // the server has no database of the chosen name
    StoreBusy, // a row held by another till longer than the wait allows
    Conflict, // another till changed the same data at the same moment
    NoSchema, // a database without the shop's tables
    SchemaNewer, // made by a newer version of the program
    Cancelled, // stopped on request
    Other,
};

DataProblem classifyDataProblem(const std::exception& error);
