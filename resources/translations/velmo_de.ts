<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>BaseGraphicsApplication</name>
    <message>
        <source>Tarnwick</source>
        <translation>Tarnwick</translation>
    </message>
    <message>
        <source>Black and White Film</source>
        <translation>Schwarzweißfilm</translation>
    </message>
    <message>
        <source>Color Film</source>
        <translation>Farbfilm</translation>
    </message>
    <message>
        <source>Velmo</source>
        <translation>Velmo</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Copyright %1. All rights reserved. %2 and the %1 logo are trademarks of %1.</source>
        <translation>Copyright %1. Alle Rechte vorbehalten. %2 und das %1-Logo sind Marken von %1.</translation>
    </message>
    <message>
        <source>https://www.</source>
        <translation>https://www.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Add Files...</source>
        <translation>Dateien hinzufügen …</translation>
    </message>
    <message>
        <source>Files to process:</source>
        <translation>Zu bearbeitende Dateien:</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Click to cancel the render operation.</source>
        <translation>Klicken, um das Rendern abzubrechen.</translation>
    </message>
    <message>
        <source>General error processing image.  Reinstalling the product may fix the problem. (2)</source>
        <translation>Allgemeiner Fehler bei der Bildbearbeitung.  Eine Neuinstallation des Produkts kann das Problem beheben. (2)</translation>
    </message>
    <message>
        <source>The operation failed.</source>
        <translation>Der Vorgang ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel?</source>
        <translation>Möchten Sie wirklich abbrechen?</translation>
    </message>
    <message>
        <source>%1% complete processing %2</source>
        <translation>%1 % von %2 bearbeitet</translation>
    </message>
    <message>
        <source>%1 of %2 files processed</source>
        <translation>%1 von %2 Dateien bearbeitet</translation>
    </message>
</context>
<context>
    <name>ProductMainWindow</name>
    <message>
        <source>Run Velmo</source>
        <translation>Velmo starten</translation>
    </message>
    <message>
        <source>Run Color Film</source>
        <translation>Farbfilm starten</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>A general error occurred while starting the application.  Reinstalling may fix the problem.</source>
        <translation>Beim Starten der Anwendung ist ein allgemeiner Fehler aufgetreten.  Eine Neuinstallation kann das Problem beheben.</translation>
    </message>
</context>
<context>
    <name>StandaloneHostAdapter</name>
    <message>
        <source>Ran out of memory while rendering &apos;%1&apos;.
</source>
        <translation>Beim Rendern von „%1“ war nicht genug Speicher frei.
</translation>
    </message>
    <message>
        <source>Failed rendering &apos;%1&apos; due to unknown error.
</source>
        <translation>„%1“ konnte wegen eines unbekannten Fehlers nicht gerendert werden.
</translation>
    </message>
    <message>
        <source>Unable to save &apos;%1&apos;: %2
</source>
        <translation>„%1“ kann nicht gespeichert werden: %2
</translation>
    </message>
    <message>
        <source>Unable to save &apos;%1&apos;: Ran out of memory.
</source>
        <translation>„%1“ kann nicht gespeichert werden: Nicht genug Speicher.
</translation>
    </message>
    <message>
        <source>Unable to save &apos;%1&apos;. Please verify that it is a valid TIFF image.</source>
        <translation>„%1“ kann nicht gespeichert werden. Bitte prüfen Sie, ob es ein gültiges TIFF-Bild ist.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
