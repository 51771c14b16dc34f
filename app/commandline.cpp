#include "app/commandline.h"

#include "ops/backupnames.h"
#include "ops/datedcopies.h"

namespace commandline {

namespace {

const QString backupOption = QStringLiteral("--sauvegarde");
const QString verifyOption = QStringLiteral("--verifier");
const QString keepOption = QStringLiteral("--garder");

Request ofKind(Request::Kind kind) {
    Request request;
    request.kind = kind;
    return request;
}

Request refused(const QString& problem) {
    Request request;
    request.kind = Request::BadArgumentsGiven;
    request.problem = problem + QStringLiteral("\nGardebase --help affiche l'utilisation.");
    return request;
}

// "-sauvegarde" for "--sauvegarde": the option meant, when a single dash was typed.
Request unknownOption(const QString& argument) {
    const QString meant = QLatin1Char('-') + argument;
    for (const QString& known :
         {backupOption, verifyOption, keepOption, QStringLiteral("--help"), QStringLiteral("--version")}) {
        if (meant == known)
            return refused(
                QStringLiteral("Option inconnue : %1 (vouliez-vous dire %2 ?)").arg(argument, known));
    }
    return refused(QStringLiteral("Option inconnue : %1").arg(argument));
}

Request parseBackup(const QStringList& arguments) {
    Request request;
    request.kind = Request::Backup;
    QStringList names;
    bool keepGiven = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == verifyOption) {
            if (request.verify)
                return refused(QStringLiteral("L'option --verifier est donnée deux fois."));
            request.verify = true;
        } else if (argument == keepOption) {
            if (keepGiven)
                return refused(QStringLiteral("L'option --garder est donnée deux fois."));
            keepGiven = true;
            bool number = false;
            const QString value = i + 1 < arguments.size() ? arguments.at(++i) : QString();
            request.keep = value.toInt(&number);
            if (!number || request.keep < 0 || request.keep > datedcopies::MaximumKept) {
                return refused(QStringLiteral("L'option --garder attend un nombre de 0 à %1 (reçu : « %2 »).")
                                   .arg(datedcopies::MaximumKept)
                                   .arg(value));
            }
        } else if (argument.startsWith(QLatin1Char('-'))) {
            // A file whose name begins with a dash is written ./-name.
            return unknownOption(argument);
        } else {
            names << argument.trimmed();
        }
    }
    if (names.size() != 2) {
        return refused(QStringLiteral(
            "--sauvegarde attend deux noms : la base de données, puis le fichier de sauvegarde."));
    }
    if (names.at(0).isEmpty())
        return refused(QStringLiteral("Le nom de la base de données est vide."));
    if (names.at(1).isEmpty())
        return refused(QStringLiteral("Le nom du fichier de sauvegarde est vide."));
    request.database = backupnames::absoluteName(names.at(0));
    request.backupFile = backupnames::absoluteName(names.at(1));
    return request;
}

} // namespace

bool wanted(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1Char('-')))
            return true;
    }
    return false;
}

Request parse(const QStringList& arguments) {
    if (!wanted(arguments))
        return {};
    const QString& first = arguments.first();
    const bool alone = arguments.size() == 1;
    if (first == QLatin1String("--help") || first == QLatin1String("--aide") ||
        first == QLatin1String("-h")) {
        return alone ? ofKind(Request::Help)
                     : refused(QStringLiteral("%1 ne prend pas d'autre argument.").arg(first));
    }
    if (first == QLatin1String("--version")) {
        return alone ? ofKind(Request::Version)
                     : refused(QStringLiteral("--version ne prend pas d'autre argument."));
    }
    if (first == QLatin1String("--restauration")) {
        return refused(
            QStringLiteral("La restauration n'est pas proposée en ligne de commande : elle remplace "
                           "une base de données et se fait dans la fenêtre de Gardebase."));
    }
    if (first == backupOption)
        return parseBackup(arguments);
    if (first.startsWith(QLatin1Char('-')))
        return unknownOption(first);
    return refused(QStringLiteral("La commande doit commencer par --sauvegarde, --help ou --version."));
}

QString helpText() {
    return QStringLiteral(
        "Utilisation :\n"
        "  Gardebase\n"
        "      ouvre la fenêtre de Gardebase.\n"
        "  Gardebase --sauvegarde BASE FICHIER [--verifier] [--garder N]\n"
        "      sauvegarde la base de données BASE dans le fichier FICHIER, sans fenêtre.\n"
        "  Gardebase --help (ou -h)\n"
        "      affiche cette aide.\n"
        "  Gardebase --version\n"
        "      affiche la version de Gardebase.\n"
        "\n"
        "BASE est un fichier de cet ordinateur (/home/marie/Famille.fdb) ou la base d'un serveur\n"
        "(serveur:/donnees/Famille.fdb). Le compte administrateur est celui des réglages de Gardebase.\n"
        "La sauvegarde précédente n'est remplacée que par une nouvelle sauvegarde complète.\n"
        "\n"
        "Options de la sauvegarde :\n"
        "  --verifier   restaure la nouvelle sauvegarde à l'essai avant qu'elle remplace la précédente.\n"
        "  --garder N   garde aussi les N sauvegardes précédentes, à côté de la nouvelle, sous un nom\n"
        "               daté (Famille_AAAA-MM-JJ_HHMMSS.FBK) : avec 3, le dossier garde 4 fichiers ;\n"
        "               N de 0 (aucune copie) à 99.\n"
        "\n"
        "La restauration ne se fait que dans la fenêtre de Gardebase.\n"
        "\n"
        "Code de sortie : 0 sauvegarde réussie, 1 échec, 2 arguments incorrects.\n");
}

} // namespace commandline
