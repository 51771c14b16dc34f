#pragma once

#include <QString>

// How far a backup or a restore has come, read from its verbose lines (gbak's or the
// service's, which are the same): the tables are announced first ("writing table X",
// "restoring table X"; views are announced as tables and then named as views), then each
// table's data is copied ("writing data for table X", "restoring data for table X").
class ProgressMeasure {
public:
    void take(const QString& line);

    // The user tables counted in the database before a backup: a backup announces each table
    // only as it reaches it, so its own lines never tell the total in advance.
    void setKnownTotal(int tables) { m_known = tables; }
    bool totalKnownInAdvance() const { return m_known > 0; }

    // 0 while the tables are not known yet.
    int total() const { return m_known > 0 ? m_known : m_tables - m_views; }
    int done() const { return qMin(m_done, total()); }

private:
    int m_known = 0;
    int m_tables = 0;
    int m_views = 0;
    int m_done = 0;
};
