/*
 * Turns the program's arguments into a Request, which the run without window then acts on. parse
 * takes the first argument as the command: help, version and the reminder must stand alone, while
 * the backup, the restore and the file verification go to parseOperation, which walks the
 * remaining arguments, fills in the options, collects the plain names and checks them last. The
 * first mistake met ends the reading with a BadArgumentsGiven request that carries only its
 * message, so a half-filled request is never handed back.
 */
#include "app/commandline.h"

#include "ops/backupnames.h"
#include "ops/datedcopies.h"
#include "text/trimmedtext.h"

namespace commandline {

namespace {

const QString backupCommand = QStringLiteral("--sauvegarde");
const QString restoreCommand = QStringLiteral("--restauration");
const QString verifyFileCommand = QStringLiteral("--verifier-fichier");
const QString verifyOption = QStringLiteral("--verifier");
const QString keepOption = QStringLiteral("--garder");
const QString setAsideOption = QStringLiteral("--mettre-de-cote");
const QString copyToOption = QStringLiteral("--copie-vers");
const QString waitOption = QStringLiteral("--attendre");
const QString detailOption = QStringLiteral("--detail");
const QString onlyIfChangedOption = QStringLiteral("--seulement-si-changee");
// RunCommandLine looks for this text and for --rappel in the raw arguments, before parse runs, to
// choose the application object. Both are written out again there, so a new spelling must be
// changed in both places.
const QString automaticOption = QStringLiteral("--automatique");
const QString reminderCommand = QStringLiteral("--rappel");

const QString mustBeginWith =
    QStringLiteral("La commande doit commencer par --sauvegarde, --restauration, --verifier-fichier, "
                   "--rappel, --help ou --version.");

// The options that follow a command, each with the command it belongs to; empty: either.
struct Option {
    QString name;
    QString onlyWith;
};
// The entries copy the strings above while the program's static objects are being built, which
// happens in the order of the file: the table must stay below the constants it uses.
const Option operationOptions[] = {
    {verifyOption, backupCommand},    {keepOption, backupCommand}, {copyToOption, backupCommand},
    {setAsideOption, restoreCommand}, {detailOption, QString()},   {onlyIfChangedOption, backupCommand},
    {automaticOption, backupCommand},
};

// Compares the whole text, accents and dashes included, and answers null for anything not in the
// table: a name, a command or a mistyped option. The pointer leads into the static table, so it
// stays valid.
const Option* operationOption(const QString& argument) {
    for (const Option& option : operationOptions) {
        if (argument == option.name)
            return &option;
    }
    return nullptr;
}

Request ofKind(Request::Kind kind) {
    Request request;
    request.kind = kind;
    return request;
}

// Starts from a fresh Request, so nothing read before the mistake is carried along. The message
// gets a second line pointing to --help; RunCommandLine writes both to standard error and ends
// with status 2.
Request refused(const QString& problem) {
    Request request;
    request.kind = Request::BadArgumentsGiven;
    request.problem = problem + QStringLiteral("\nGardebase --help affiche l'utilisation.");
    return request;
}

// The option without its accents: "--vérifier" is how a French hand writes "--verifier".
QString withoutAccents(const QString& argument) {
    // Form D splits an accented letter into the letter and a combining mark, and the marks are
    // then left out: "é" becomes "e" plus an acute accent, so "--vérifier" comes out as
    // "--verifier".
    QString plain;
    for (const QChar c : argument.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            plain += c;
    }
    return plain;
}

// The option meant, when a single dash was typed ("-sauvegarde") or an accent ("--détail").
Request unknownOption(const QString& argument) {
    // Only used to find a suggestion: the message quotes the argument as it was typed, and the
    // request is refused even when the intended option is obvious.
    const QString plain = withoutAccents(argument);
    for (const QString& known :
         {backupCommand, restoreCommand, verifyFileCommand, verifyOption, keepOption, copyToOption,
          setAsideOption, detailOption, onlyIfChangedOption, automaticOption, reminderCommand,
          QStringLiteral("--help"), QStringLiteral("--version")}) {
        // The second test adds the missing dash: "-détail" loses its accent, becomes "-detail",
        // then matches "--detail".
        if (plain == known || QLatin1Char('-') + plain == known)
            return refused(
                QStringLiteral("Option inconnue : %1 (vouliez-vous dire %2 ?)").arg(argument, known));
    }
    return refused(QStringLiteral("Option inconnue : %1").arg(argument));
}

// Expects a list whose first argument is one of the three commands on files, which parse has
// checked. Options and names may be mixed in any order after it; only the order of the names among
// themselves counts.
Request parseOperation(const QStringList& arguments) {
    const QString& command = arguments.first();
    Request request;
    // Whatever is neither a backup nor a restore is taken as a file verification, so a new command
    // sent here needs its own case.
    request.kind = command == backupCommand    ? Request::Backup
                   : command == restoreCommand ? Request::Restore
                                               : Request::VerifyFile;
    QStringList names;
    QStringList given;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (const Option* option = operationOption(argument)) {
            // An option of the table is refused when repeated, even with the same value, rather
            // than letting the last one win.
            if (given.contains(argument))
                return refused(QStringLiteral("L'option %1 est donnée deux fois.").arg(argument));
            given << argument;
            // Tested before the option's value is read: "--restauration ... --garder 3" is refused
            // because of --garder, whatever follows it.
            if (!option->onlyWith.isEmpty() && option->onlyWith != command) {
                return refused(
                    QStringLiteral("L'option %1 ne s'emploie qu'avec %2.").arg(argument, option->onlyWith));
            }
        }
        if (argument == verifyOption) {
            request.verify = true;
        } else if (argument == keepOption) {
            bool number = false;
            // The increment consumes the next argument, so that the loop does not take it for a
            // name or an option. When --garder comes last, the value is empty, fails the number
            // test below and is refused.
            const QString value = i + 1 < arguments.size() ? arguments.at(++i) : QString();
            request.keepByCalendar = value == QLatin1String("calendrier");
            // "calendrier" is no number: toInt then answers 0, so keep stays 0, and keepByCalendar
            // skips the range test. With "3", keep is 3; "trois" or "-1" is refused.
            request.keep = value.toInt(&number);
            if (!request.keepByCalendar &&
                (!number || request.keep < 0 || request.keep > datedcopies::MaximumKept)) {
                // The typed value is put in last, because a "%1" inside it would otherwise be
                // taken for a place to fill by the next arg.
                return refused(
                    QStringLiteral("L'option --garder attend un nombre de 0 à %1 ou « calendrier » "
                                   "(reçu : « %2 »).")
                        .arg(datedcopies::MaximumKept)
                        .arg(value));
            }
        } else if (argument == waitOption) {
            bool number = false;
            const QString value = i + 1 < arguments.size() ? arguments.at(++i) : QString();
            // Whole minutes, both ends included: 0 and 240 pass, 241 and "30min" are refused. A
            // missing value reads as empty and is refused too.
            request.waitMinutes = value.toInt(&number);
            if (!number || request.waitMinutes < 0 || request.waitMinutes > MaximumWaitMinutes)
                return refused(
                    QStringLiteral(
                        "L'option --attendre attend un nombre de minutes de 0 à %1 (reçu : « %2 »).")
                        .arg(MaximumWaitMinutes)
                        .arg(value));
        } else if (argument == copyToOption) {
            const QString value = i + 1 < arguments.size() ? TrimmedText(arguments.at(++i)) : QString();
            // An empty copyTo stands for the folder of the settings, so a missing or blank folder
            // must be refused here; otherwise the copy would quietly go to another place than the
            // one asked for.
            if (value.isEmpty())
                return refused(QStringLiteral("L'option --copie-vers attend un dossier."));
            request.copyTo = backupnames::absoluteName(value);
        } else if (argument == setAsideOption) {
            request.setAside = true;
        } else if (argument == onlyIfChangedOption) {
            request.onlyIfChanged = true;
        } else if (argument == detailOption) {
            request.detail = true;
        } else if (argument == automaticOption) {
            request.automatic = true;
        } else if (argument.startsWith(QLatin1Char('-'))) {
            // A file whose name begins with a dash is written ./-name.
            return unknownOption(argument);
        } else {
            // An argument made only of spaces is kept as an empty name: it still counts as a name,
            // and the tests below can say which one is empty.
            names << TrimmedText(argument);
        }
    }
    // Here the single name is the backup file, and database stays empty. The count is tested
    // before at(0), which needs an element to exist.
    if (request.kind == Request::VerifyFile) {
        if (names.size() != 1)
            return refused(QStringLiteral("--verifier-fichier attend un nom : le fichier de sauvegarde."));
        if (names.at(0).isEmpty())
            return refused(QStringLiteral("Le nom du fichier de sauvegarde est vide."));
        request.backupFile = backupnames::absoluteName(names.at(0));
        return request;
    }
    // A path with spaces typed without quotes ends here: "Ma base.fdb" arrives as two names, which
    // makes three with the backup file.
    if (names.size() != 2) {
        return refused(request.kind == Request::Backup
                           ? QStringLiteral("--sauvegarde attend deux noms : la base de données, puis le "
                                            "fichier de sauvegarde.")
                           : QStringLiteral("--restauration attend deux noms : la base de données à créer, "
                                            "puis le fichier de sauvegarde."));
    }
    if (names.at(0).isEmpty())
        return refused(QStringLiteral("Le nom de la base de données est vide."));
    if (names.at(1).isEmpty())
        return refused(QStringLiteral("Le nom du fichier de sauvegarde est vide."));
    // The position alone tells the two names apart, and it is the same for both commands: a
    // restore also names the database first, although it is what gets created, and the file it
    // reads from second.
    request.database = backupnames::absoluteName(names.at(0));
    request.backupFile = backupnames::absoluteName(names.at(1));
    return request;
}

} // namespace

// Looks at all the arguments, not just the first: "Famille.fdb --detail" is answered on the
// command line, where parse then refuses it for not beginning with a command. An empty list
// answers false.
bool wanted(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1Char('-')))
            return true;
    }
    return false;
}

// The test of wanted also protects the call to first() below, which needs a list that is not
// empty. The default Request returned here has the kind Window.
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
    if (first == reminderCommand) {
        return alone ? ofKind(Request::Reminder)
                     : refused(QStringLiteral("--rappel ne prend pas d'autre argument."));
    }
    if (first == backupCommand || first == restoreCommand || first == verifyFileCommand)
        return parseOperation(arguments);
    // A known option before the command ("--detail --sauvegarde ...") is no unknown option.
    if (first.startsWith(QLatin1Char('-')) && !operationOption(first))
        return unknownOption(first);
    // Two cases come here: an option of the table placed before its command, and a plain name
    // placed first with a dashed argument somewhere after it.
    return refused(mustBeginWith);
}

// The limits and exit statuses are typed into the text, not taken from the constants: a change to
// MaximumWaitMinutes, datedcopies::MaximumKept or an option's name must be repeated here. The text
// ends with its own line end, so write adds none.
QString helpText() {
    return QStringLiteral(
        "Utilisation :\n"
        "  Gardebase\n"
        "      ouvre la fenêtre de Gardebase.\n"
        "  Gardebase --sauvegarde BASE FICHIER [--verifier] [--garder N|calendrier]\n"
        "                       [--copie-vers DOSSIER] [--attendre MINUTES] [--seulement-si-changee]\n"
        "                       [--detail]\n"
        "      sauvegarde la base de données BASE dans le fichier FICHIER, sans fenêtre.\n"
        "  Gardebase --restauration BASE FICHIER [--mettre-de-cote] [--detail]\n"
        "      crée la base de données BASE à partir du fichier de sauvegarde FICHIER, sans fenêtre.\n"
        "  Gardebase --verifier-fichier FICHIER [--detail]\n"
        "      vérifie le fichier de sauvegarde FICHIER, sans fenêtre : son empreinte SHA-256 comparée à\n"
        "      celle de sa fiche (FICHIER.json), puis une restauration à l'essai ; la fiche garde le\n"
        "      résultat.\n"
        "  Gardebase --rappel\n"
        "      vérifie, à l'ouverture de la session, que la sauvegarde automatique n'a pas échoué et que\n"
        "      la dernière sauvegarde (et la dernière copie hors de cet ordinateur) n'est pas plus\n"
        "      ancienne que le délai d'avertissement des réglages (30 jours par défaut) ; sinon le dit\n"
        "      par une notification du bureau. N'affiche rien quand tout va bien. Code de sortie :\n"
        "      toujours 0.\n"
        "  Gardebase --help (ou -h)\n"
        "      affiche cette aide.\n"
        "  Gardebase --version\n"
        "      affiche la version de Gardebase.\n"
        "\n"
        "BASE est un fichier de cet ordinateur (/home/marie/Famille.fdb) ou la base d'un serveur\n"
        "(serveur:/donnees/Famille.fdb). Le compte administrateur est celui des réglages de Gardebase.\n"
        "La sauvegarde précédente n'est remplacée que par une nouvelle sauvegarde complète.\n"
        "La restauration refuse une base de données qui existe déjà, sauf avec --mettre-de-cote pour\n"
        "un fichier de cet ordinateur ; la base d'un serveur qui existe n'est jamais remplacée.\n"
        "\n"
        "Options de la sauvegarde :\n"
        "  --verifier        restaure la nouvelle sauvegarde à l'essai avant qu'elle remplace la\n"
        "                    précédente.\n"
        "  --garder N        garde aussi les N sauvegardes précédentes, à côté de la nouvelle, sous un\n"
        "                    nom daté (Famille_AAAA-MM-JJ_HHMMSS.FBK) : avec 3, le dossier garde\n"
        "                    4 fichiers ; N de 0 (aucune copie) à 99.\n"
        "  --garder calendrier\n"
        "                    garde les sauvegardes précédentes selon le calendrier des réglages (par\n"
        "                    défaut : toutes celles des 14 derniers jours, puis une par semaine\n"
        "                    pendant 3 mois, une par mois pendant 2 ans, une par an au-delà). Seule\n"
        "                    une sauvegarde vérifiée (--verifier) en supprime d'anciennes.\n"
        "Une sauvegarde marquée « Conserver » ou endommagée n'est jamais supprimée.\n"
        "  --attendre MINUTES\n"
        "                    une base de cet ordinateur ouverte par un autre programme (Lignorama) est\n"
        "                    essayée de nouveau chaque minute, pendant MINUTES minutes au plus (de 0 à\n"
        "                    240), avant que la sauvegarde soit dite impossible.\n"
        "  --copie-vers DOSSIER\n"
        "                    copie aussi la nouvelle sauvegarde et sa fiche dans DOSSIER (un disque\n"
        "                    USB, un partage réseau), relue et comparée avant d'y prendre son nom ;\n"
        "                    sans cette option, le dossier « Copier aussi dans » des réglages. Une\n"
        "                    copie qui ne peut pas être faite ne gâte pas la sauvegarde : la dernière\n"
        "                    ligne dit pourquoi.\n"
        "  --seulement-si-changee\n"
        "                    ne sauvegarde pas une base de cet ordinateur restée telle que la\n"
        "                    sauvegarde actuelle, vérifiée, l'a trouvée (même taille, même date de\n"
        "                    modification, même empreinte SHA-256) : « Base inchangée depuis la\n"
        "                    sauvegarde du … : rien à faire. », code 0. Ouvrir la base, même sans\n"
        "                    rien modifier, compte comme un changement.\n"
        "\n"
        "Option de la restauration :\n"
        "  --mettre-de-cote  si BASE, un fichier de cet ordinateur, existe déjà, le garde sous un\n"
        "                    autre nom (Famille_avant-restauration_AAAA-MM-JJ_HHMMSS.fdb) avant de\n"
        "                    restaurer ; il reprend son nom si la restauration échoue ou est arrêtée.\n"
        "\n"
        "Option des trois commandes :\n"
        "  --detail          affiche aussi les lignes de gbak et du moteur Firebird (table par table).\n"
        "\n"
        "Sauvegarde automatique :\n"
        "  --automatique     la sauvegarde est celle que le planificateur du système lance (avec\n"
        "                    --attendre 30) : son résultat est gardé pour la fenêtre et pour --rappel,\n"
        "                    et un échec est signalé par une notification du bureau ; un clic sur la\n"
        "                    notification ouvre Gardebase.\n"
        "Avec la sauvegarde automatique, Gardebase ajoute au démarrage de la session l'entrée\n"
        "« Gardebase --rappel » (~/.config/autostart/fr.gardebase.Gardebase-rappel.desktop sous Linux,\n"
        "la clé Run de l'utilisateur sous Windows).\n"
        "\n"
        "Code de sortie : 0 réussite (sauvegarde bonne pour --verifier-fichier), 1 échec, 2 arguments\n"
        "incorrects.\n");
}

} // namespace commandline
