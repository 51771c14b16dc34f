/*
 * Keeps one replaceable query for the whole process; the getter returns a copy, which is empty
 * until one is installed.
 */
#include "driver/clientlibraryname.h"

#include "platform/programnames.h"

namespace {
// Created at first use, so it is ready even for a call made during static initialisation.
std::function<QString()>& query() {
    static std::function<QString()> installed;
    return installed;
}
} // namespace

QString ClientLibraryName() {
    return platform::defaultClientLibraryName();
}

void SetClientLibraryNameQuery(std::function<QString()> newQuery) {
    query() = std::move(newQuery);
}

std::function<QString()> ClientLibraryNameQuery() {
    return query();
}
