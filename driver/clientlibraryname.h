#pragma once

#include <QString>

#include <functional>

// The program's answer to the driver's question for the client library's file
// name, asked when the driver has none of its own (no client library lies
// beside the program): always the bare file name, without a folder.
QString ClientLibraryName();

// Start-up installs ClientLibraryName here; the driver asks it when it loads the
// client library. With no query installed the driver uses the platform's name.
void SetClientLibraryNameQuery(std::function<QString()> query);
std::function<QString()> ClientLibraryNameQuery();
