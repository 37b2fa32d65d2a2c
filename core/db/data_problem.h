#pragma once
// What kind of trouble the shop's file is in, read from the exception a data
// operation ended with. The screens turn a kind into the words the user reads.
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
    Other,
};

DataProblem classifyDataProblem(const std::exception& error);
