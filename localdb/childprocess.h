#pragma once

#include <QString>

class QByteArray;
class QProcess;
class QProcessEnvironment;

// What differs between systems in running a child tool.

// Before the start: keeps a console child from opening a window of its own (Windows), and makes
// sure the child does not go on alone when this program dies (Linux: the child is killed when
// its parent ends).
void PrepareChild(QProcess& process);

// Right after the start: on Windows the child joins a job that the system ends, with every
// process in it, when this program ends however it ends; nothing elsewhere.
void AdoptStartedChild(QProcess& process);

// A session whose character set is not UTF-8 makes gbak refuse accented file names (it cannot
// convert them): the child gets a UTF-8 locale then. Nothing on Windows.
void UseUtf8Locale(QProcessEnvironment& environment);

// The text of one line the child wrote, in the character set it writes in.
QString DecodeChildText(const QByteArray& bytes);

// Whether the child that has ended was stopped by a crash rather than ending by itself.
bool ChildCrashed(const QProcess& process);
