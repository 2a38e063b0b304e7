<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutBox</name>
    <message>
        <source>Product Version: &lt;b&gt;</source>
        <translation>Produktversion: &lt;b&gt;</translation>
    </message>
    <message>
        <source> Release</source>
        <translation> Release</translation>
    </message>
    <message>
        <source>Qt Version: &lt;b&gt;%1&lt;/b&gt;</source>
        <translation>Qt-Version: &lt;b&gt;%1&lt;/b&gt;</translation>
    </message>
</context>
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
    <name>BrowserLauncher</name>
    <message>
        <source>Unable to open &apos;%1&apos;.

No web browser could show the page: install one, or open the address in a browser yourself.</source>
        <translation>„%1“ kann nicht geöffnet werden.

Kein Webbrowser konnte die Seite anzeigen: Installieren Sie einen, oder öffnen Sie die Adresse selbst in einem Browser.</translation>
    </message>
</context>
<context>
    <name>ChannelMixerControl</name>
    <message>
        <source>Red %</source>
        <translation>Rot %</translation>
    </message>
    <message>
        <source>Percent of the red channel to mix into the result</source>
        <translation>Anteil des Rotkanals in Prozent, der in das Ergebnis gemischt wird</translation>
    </message>
    <message>
        <source>Green %</source>
        <translation>Grün %</translation>
    </message>
    <message>
        <source>Percent of the green channel to mix into the result</source>
        <translation>Anteil des Grünkanals in Prozent, der in das Ergebnis gemischt wird</translation>
    </message>
    <message>
        <source>Blue %</source>
        <translation>Blau %</translation>
    </message>
    <message>
        <source>Percent of the blue channel to mix into the result</source>
        <translation>Anteil des Blaukanals in Prozent, der in das Ergebnis gemischt wird</translation>
    </message>
    <message>
        <source>Equalize Channels</source>
        <translation>Kanäle ausgleichen</translation>
    </message>
    <message>
        <source>Adjust channel contributions to add up to 100%</source>
        <translation>Kanalanteile so anpassen, dass sie zusammen 100 % ergeben</translation>
    </message>
</context>
<context>
    <name>ColorControl</name>
    <message>
        <source>Eyedropper</source>
        <translation>Pipette</translation>
    </message>
    <message>
        <source>Foreground Color</source>
        <translation>Vordergrundfarbe</translation>
    </message>
    <message>
        <source>Background Color</source>
        <translation>Hintergrundfarbe</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Schwarz</translation>
    </message>
    <message>
        <source>White</source>
        <translation>Weiß</translation>
    </message>
    <message>
        <source>History %1</source>
        <translation>Verlauf %1</translation>
    </message>
</context>
<context>
    <name>CurveCanvas</name>
    <message>
        <source>Drag this point to reposition it or to remove it from the curve</source>
        <translation>Ziehen Sie diesen Punkt, um ihn zu verschieben oder aus der Kurve zu entfernen</translation>
    </message>
    <message>
        <source>Add or remove control points to shape the custom curve</source>
        <translation>Fügen Sie Kontrollpunkte hinzu oder entfernen Sie sie, um die Kurve zu formen</translation>
    </message>
</context>
<context>
    <name>DecodeRules</name>
    <message>
        <source>The photo is %1</source>
        <translation>Das Foto ist %1</translation>
    </message>
    <message>
        <source>too large: it has %1 x %2 pixels (%3 megapixels), and a photo of %4 bits per channel may have at most %5 megapixels.</source>
        <translation>zu groß: Es hat %1 x %2 Pixel (%3 Megapixel), und ein Foto mit %4 Bit pro Kanal darf höchstens %5 Megapixel haben.</translation>
    </message>
    <message>
        <source>The photo&apos;s XMP metadata is %1</source>
        <translation>Die XMP-Metadaten des Fotos sind %1</translation>
    </message>
    <message>
        <source>too large: it takes %L1 MB, and a photo may hold at most %L2 MB of it.</source>
        <translation>zu groß: Sie belegen %L1 MB, und ein Foto darf höchstens %L2 MB davon haben.</translation>
    </message>
    <message>
        <source>too large to copy: its %L1 MB would take more than %L2 MB in the copy.</source>
        <translation>zu groß zum Kopieren: Ihre %L1 MB würden in der Kopie mehr als %L2 MB belegen.</translation>
    </message>
    <message>
        <source>too complex to copy: its elements are nested more than %L1 levels deep.</source>
        <translation>zu komplex zum Kopieren: Ihre Elemente sind mehr als %L1 Ebenen tief verschachtelt.</translation>
    </message>
    <message>
        <source>too complex to copy: it has more than %L1 elements.</source>
        <translation>zu komplex zum Kopieren: Sie haben mehr als %L1 Elemente.</translation>
    </message>
    <message>
        <source>too complex to copy: an element of it has more than %L1 attributes.</source>
        <translation>zu komplex zum Kopieren: Ein Element darin hat mehr als %L1 Attribute.</translation>
    </message>
    <message>
        <source>too complex to copy: reading it would take more than %L1 MB of memory.</source>
        <translation>zu komplex zum Kopieren: Sie zu lesen würde mehr als %L1 MB Speicher belegen.</translation>
    </message>
</context>
<context>
    <name>EditSettingsDlg</name>
    <message>
        <source>Setting Name:    </source>
        <translation>Name der Vorgabe:    </translation>
    </message>
    <message>
        <source>You can edit the setting name here.
The setting name is displayed on the Settings tab.</source>
        <translation>Hier können Sie den Namen der Vorgabe ändern.
Der Name wird auf der Registerkarte „Vorgaben“ angezeigt.</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>Kategorie</translation>
    </message>
    <message>
        <source>You can change the category using these controls. You can select
None, use one of the existing categories or create a new one.</source>
        <translation>Mit diesen Elementen ändern Sie die Kategorie. Sie können „Keine“ wählen,
eine vorhandene Kategorie verwenden oder eine neue anlegen.</translation>
    </message>
    <message>
        <source>Description:     </source>
        <translation>Beschreibung:     </translation>
    </message>
    <message>
        <source>Enter the description of your setting here. It will be displayed as a tooltip
when you hover your mouse over the setting on the Settings tab.</source>
        <translation>Geben Sie hier die Beschreibung Ihrer Vorgabe ein. Sie erscheint als Tooltip,
wenn Sie auf der Registerkarte „Vorgaben“ mit der Maus auf die Vorgabe zeigen.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Existing</source>
        <translation>Vorhandene</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neue</translation>
    </message>
    <message>
        <source>Settings Properties</source>
        <translation>Eigenschaften der Vorgabe</translation>
    </message>
    <message>
        <source>The Name cannot be empty</source>
        <translation>Der Name darf nicht leer sein</translation>
    </message>
    <message>
        <source>already exists. Would you like to replace it? This operation cannot be undone</source>
        <translation>ist bereits vorhanden. Möchten Sie die Vorgabe ersetzen? Dieser Vorgang kann nicht rückgängig gemacht werden</translation>
    </message>
    <message>
        <source>The file </source>
        <translation>Die Datei </translation>
    </message>
    <message>
        <source>&quot;could not be deleted.
 Please make sure it is writable and that is not opened by another process.</source>
        <translation>&quot; konnte nicht gelöscht werden.
 Bitte prüfen Sie, ob sie beschreibbar ist und von keinem anderen Prozess geöffnet ist.</translation>
    </message>
</context>
<context>
    <name>FacebookGraph</name>
    <message>
        <source>The Facebook address is not usable.</source>
        <translation>Die Facebook-Adresse ist nicht verwendbar.</translation>
    </message>
    <message>
        <source>The answer named no album.</source>
        <translation>Die Antwort nannte kein Album.</translation>
    </message>
</context>
<context>
    <name>FacebookSignInView</name>
    <message>
        <source>The sign-in page cannot open while the program runs as root (the administrator): its embedded browser would end the program. Start the program as a normal user to sign in here, or press Ctrl+M to sign in with your web browser.</source>
        <translation>Die Anmeldeseite kann nicht geöffnet werden, solange das Programm als root (Administrator) läuft: Ihr eingebetteter Browser würde das Programm beenden. Starten Sie das Programm als normaler Benutzer, um sich hier anzumelden, oder drücken Sie Strg+M, um sich mit Ihrem Webbrowser anzumelden.</translation>
    </message>
    <message>
        <source>Signing in needs a display: press Ctrl+M to sign in with your web browser.</source>
        <translation>Zum Anmelden wird ein Bildschirm benötigt: Drücken Sie Strg+M, um sich mit Ihrem Webbrowser anzumelden.</translation>
    </message>
</context>
<context>
    <name>FactoryLooks</name>
    <message>
        <source>%1 found no looks in its data folder %2.</source>
        <translation>%1 hat in seinem Datenordner %2 keine Looks gefunden.</translation>
    </message>
    <message>
        <source>%1 cannot find its data folder. It looked for %2.</source>
        <translation>%1 findet seinen Datenordner nicht. Gesucht wurde nach %2.</translation>
    </message>
    <message>
        <source> and for </source>
        <translation> und nach </translation>
    </message>
    <message>
        <source>The environment variable %1 names the folder it looks in: set it to a folder that holds %2, or unset it to use the installed looks.</source>
        <translation>Die Umgebungsvariable %1 nennt den Ordner, in dem gesucht wird: Setzen Sie sie auf einen Ordner, der %2 enthält, oder entfernen Sie sie, um die installierten Looks zu verwenden.</translation>
    </message>
    <message>
        <source>Install %1 again together with its data folder: the install step puts it into %2. Or set the environment variable %3 to a folder that holds %4.</source>
        <translation>Installieren Sie %1 erneut mitsamt seinem Datenordner: Die Installation legt ihn unter %2 ab. Oder setzen Sie die Umgebungsvariable %3 auf einen Ordner, der %4 enthält.</translation>
    </message>
    <message>
        <source>Until it has them, the Film, Mood and Frame strips stay empty and the random button does nothing.</source>
        <translation>Bis dahin bleiben die Leisten „Film“, „Stimmung“ und „Rahmen“ leer, und die Zufallstaste bewirkt nichts.</translation>
    </message>
    <message>
        <source>Factory looks in %1:</source>
        <translation>Mitgelieferte Looks in %1:</translation>
    </message>
</context>
<context>
    <name>FilmPanel</name>
    <message>
        <source>Sharpen</source>
        <translation>Schärfen</translation>
    </message>
    <message>
        <source>Blur</source>
        <translation>Weichzeichnen</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Stärke</translation>
    </message>
    <message>
        <source>Amount to apply unsharp masking</source>
        <translation>Stärke der Unscharfmaskierung</translation>
    </message>
    <message>
        <source>Radius</source>
        <translation>Radius</translation>
    </message>
    <message>
        <source>Radius for unsharp masking (relative to image size, rather than in pixels)</source>
        <translation>Radius der Unscharfmaskierung (relativ zur Bildgröße, nicht in Pixeln)</translation>
    </message>
    <message>
        <source>Threshold</source>
        <translation>Schwellenwert</translation>
    </message>
    <message>
        <source>Threshold for unsharp masking</source>
        <translation>Schwellenwert der Unscharfmaskierung</translation>
    </message>
    <message>
        <source>Sharpen Brightness Only</source>
        <translation>Nur Helligkeit schärfen</translation>
    </message>
    <message>
        <source>Preserve color by sharpening only the brightness channel</source>
        <translation>Farben erhalten, indem nur der Helligkeitskanal geschärft wird</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>Deckkraft</translation>
    </message>
    <message>
        <source>Visibility of the blurring effect</source>
        <translation>Sichtbarkeit der Weichzeichnung</translation>
    </message>
    <message>
        <source>Distance that features are smeared (relative to image size, rather than in pixels)</source>
        <translation>Wie weit Details verwischt werden (relativ zur Bildgröße, nicht in Pixeln)</translation>
    </message>
    <message>
        <source>Lens Warp</source>
        <translation>Randunschärfe</translation>
    </message>
    <message>
        <source>Amount the lens blurs the edges of the image relative to the center</source>
        <translation>Wie stark das Objektiv die Bildränder gegenüber der Mitte weichzeichnet</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Overall Grain Strength</source>
        <translation>Kornstärke gesamt</translation>
    </message>
    <message>
        <source>Affects grain visibility in all areas</source>
        <translation>Beeinflusst die Sichtbarkeit des Korns in allen Bereichen</translation>
    </message>
    <message>
        <source>Shadow</source>
        <translation>Tiefen</translation>
    </message>
    <message>
        <source>Visibility of density variations in shadows</source>
        <translation>Sichtbarkeit der Dichteschwankungen in den Tiefen</translation>
    </message>
    <message>
        <source>Midtone</source>
        <translation>Mitteltöne</translation>
    </message>
    <message>
        <source>Visibility of density variations in midtones</source>
        <translation>Sichtbarkeit der Dichteschwankungen in den Mitteltönen</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>Lichter</translation>
    </message>
    <message>
        <source>Visibility of density variations in highlights</source>
        <translation>Sichtbarkeit der Dichteschwankungen in den Lichtern</translation>
    </message>
    <message>
        <source>Roughness</source>
        <translation>Rauheit</translation>
    </message>
    <message>
        <source>Controls the sharpness of grain edges</source>
        <translation>Steuert die Schärfe der Kornkanten</translation>
    </message>
    <message>
        <source>Color Variation</source>
        <translation>Farbschwankung</translation>
    </message>
    <message>
        <source>Controls how much hue and saturation change</source>
        <translation>Steuert, wie stark Farbton und Sättigung schwanken</translation>
    </message>
    <message>
        <source>Push Processing</source>
        <translation>Push-Entwicklung</translation>
    </message>
    <message>
        <source>Increases contrast and grain.  Slightly loses detail.</source>
        <translation>Verstärkt Kontrast und Korn.  Kostet etwas Detail.</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>When on, grain size is determined from the film format and image size</source>
        <translation>Wenn eingeschaltet, ergibt sich die Korngröße aus Filmformat und Bildgröße</translation>
    </message>
    <message>
        <source>Film Format:</source>
        <translation>Filmformat:</translation>
    </message>
    <message>
        <source>Size of the film being simulated (larger format results in smaller grain)</source>
        <translation>Größe des nachgebildeten Films (ein größeres Format ergibt feineres Korn)</translation>
    </message>
    <message>
        <source>135 (24x36mm)</source>
        <translation>135 (24x36 mm)</translation>
    </message>
    <message>
        <source>120 (56mm tall)</source>
        <translation>120 (56 mm hoch)</translation>
    </message>
    <message>
        <source>4x5 inches</source>
        <translation>4x5 Zoll</translation>
    </message>
    <message>
        <source>Relative</source>
        <translation>Relativ</translation>
    </message>
    <message>
        <source>Nudges the grain size that is determined from film format and image size</source>
        <translation>Verschiebt die aus Filmformat und Bildgröße ermittelte Korngröße etwas</translation>
    </message>
    <message>
        <source>Absolute Grain Size (Pixels)</source>
        <translation>Korngröße in Pixeln</translation>
    </message>
    <message>
        <source>Diameter of the density variations (independent of film format or image size)</source>
        <translation>Durchmesser der Dichteschwankungen (unabhängig von Filmformat und Bildgröße)</translation>
    </message>
    <message>
        <source>Vignette</source>
        <translation>Vignette</translation>
    </message>
    <message>
        <source>Dust and Scratches</source>
        <translation>Staub und Kratzer</translation>
    </message>
    <message>
        <source>Intensity of vignette. If you set the value to 0, the vignette will disappear. Negative values create a white vignette, positive values create a black vignette.</source>
        <translation>Stärke der Vignette. Beim Wert 0 verschwindet die Vignette. Negative Werte erzeugen eine weiße, positive Werte eine schwarze Vignette.</translation>
    </message>
    <message>
        <source>The radius of the vignette. Negative values shrink the vignette, positive values enlarge it.</source>
        <translation>Der Radius der Vignette. Negative Werte verkleinern die Vignette, positive Werte vergrößern sie.</translation>
    </message>
    <message>
        <source>Roundness</source>
        <translation>Rundheit</translation>
    </message>
    <message>
        <source>Controls the shape of the vignette. Negative values make it square, positive values make it circular.</source>
        <translation>Steuert die Form der Vignette. Negative Werte machen sie eckig, positive Werte kreisrund.</translation>
    </message>
    <message>
        <source>Softness</source>
        <translation>Weichheit</translation>
    </message>
    <message>
        <source>Controls how abruptly the image fades out.</source>
        <translation>Steuert, wie abrupt das Bild ausblendet.</translation>
    </message>
    <message>
        <source>Distortion Amount</source>
        <translation>Stärke der Verzerrung</translation>
    </message>
    <message>
        <source>Randomly displace the edge of the vignette for a more handmade look.</source>
        <translation>Verschiebt den Rand der Vignette zufällig, damit sie handgemachter wirkt.</translation>
    </message>
    <message>
        <source>Distortion Lump Size</source>
        <translation>Größe der Verzerrungsbeulen</translation>
    </message>
    <message>
        <source>Dust Amount</source>
        <translation>Staubmenge</translation>
    </message>
    <message>
        <source>Add dust particles to the image for an aged look</source>
        <translation>Fügt dem Bild Staubteilchen hinzu, damit es gealtert wirkt</translation>
    </message>
    <message>
        <source>Dust/Scratch Size</source>
        <translation>Größe Staub/Kratzer</translation>
    </message>
    <message>
        <source>Controls the size and spacing of the dust and scratches</source>
        <translation>Steuert Größe und Abstand von Staub und Kratzern</translation>
    </message>
    <message>
        <source>Scratch Amount</source>
        <translation>Kratzermenge</translation>
    </message>
    <message>
        <source>Add scratches to the image for an aged look</source>
        <translation>Fügt dem Bild Kratzer hinzu, damit es gealtert wirkt</translation>
    </message>
    <message>
        <source>Scratch Length</source>
        <translation>Kratzerlänge</translation>
    </message>
    <message>
        <source>Average length of the scratches</source>
        <translation>Durchschnittliche Länge der Kratzer</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Tone</source>
        <translation>Kurven</translation>
    </message>
    <message>
        <source>Strips</source>
        <translation>Film</translation>
    </message>
    <message>
        <source>Focus</source>
        <translation>Schärfe</translation>
    </message>
    <message>
        <source>Grain</source>
        <translation>Korn</translation>
    </message>
    <message>
        <source>IR</source>
        <translation>IR</translation>
    </message>
    <message>
        <source>Age</source>
        <translation>Patina</translation>
    </message>
    <message>
        <source>Colorization</source>
        <translation>Tonung</translation>
    </message>
    <message>
        <source>Color Conversion</source>
        <translation>Schwarzweiß-Umsetzung</translation>
    </message>
    <message>
        <source>Ink 1 Strength</source>
        <translation>Stärke Tonfarbe 1</translation>
    </message>
    <message>
        <source>Amount of the first ink to use</source>
        <translation>Wie viel von der ersten Tonfarbe verwendet wird</translation>
    </message>
    <message>
        <source>Ink 1 Position (Shadow/Highlight)</source>
        <translation>Lage Tonfarbe 1</translation>
    </message>
    <message>
        <source>A low value puts this ink in the shadows.  A high value puts it in the highlights.</source>
        <translation>Ein niedriger Wert legt diese Tonfarbe in die Tiefen.  Ein hoher Wert legt sie in die Lichter.</translation>
    </message>
    <message>
        <source>Ink 1 Color:</source>
        <translation>Tonfarbe 1:</translation>
    </message>
    <message>
        <source>First toning ink</source>
        <translation>Erste Tonfarbe</translation>
    </message>
    <message>
        <source>Ink 2 Strength</source>
        <translation>Stärke Tonfarbe 2</translation>
    </message>
    <message>
        <source>Amount of the second ink to use</source>
        <translation>Wie viel von der zweiten Tonfarbe verwendet wird</translation>
    </message>
    <message>
        <source>Ink 2 Position (Shadow/Highlight)</source>
        <translation>Lage Tonfarbe 2</translation>
    </message>
    <message>
        <source>Ink 2 Color:</source>
        <translation>Tonfarbe 2:</translation>
    </message>
    <message>
        <source>Second toning ink</source>
        <translation>Zweite Tonfarbe</translation>
    </message>
    <message>
        <source>Color Contrast</source>
        <translation>Farbkontrast</translation>
    </message>
    <message>
        <source>Darken blues (like skies) and brighten greens (like plants)</source>
        <translation>Dunkelt Blautöne ab (etwa den Himmel) und hellt Grüntöne auf (etwa Pflanzen)</translation>
    </message>
    <message>
        <source>Halation Opacity</source>
        <translation>Deckkraft des Lichthofs</translation>
    </message>
    <message>
        <source>Visibility of the glow around bright areas</source>
        <translation>Sichtbarkeit des Leuchtens um helle Bereiche</translation>
    </message>
    <message>
        <source>Halation Spread</source>
        <translation>Ausdehnung des Lichthofs</translation>
    </message>
    <message>
        <source>Size of the glow around bright areas</source>
        <translation>Größe des Leuchtens um helle Bereiche</translation>
    </message>
    <message>
        <source>Enable Dye 1</source>
        <translation>Farbstoff 1 einschalten</translation>
    </message>
    <message>
        <source>Enable Dye 2</source>
        <translation>Farbstoff 2 einschalten</translation>
    </message>
    <message>
        <source>Enable Dye 3</source>
        <translation>Farbstoff 3 einschalten</translation>
    </message>
    <message>
        <source>Dye Color 1:</source>
        <translation>Farbstoff 1:</translation>
    </message>
    <message>
        <source>Dye Color 2:</source>
        <translation>Farbstoff 2:</translation>
    </message>
    <message>
        <source>Dye Color 3:</source>
        <translation>Farbstoff 3:</translation>
    </message>
    <message>
        <source>Dye Color Help Help</source>
        <translation>Hilfe zum Einschalten des Farbstoffs</translation>
    </message>
    <message>
        <source>Dye Color Help</source>
        <translation>Hilfe zum Farbstoff</translation>
    </message>
    <message>
        <source>Reds</source>
        <translation>Rottöne</translation>
    </message>
    <message>
        <source>Reds Help</source>
        <translation>Hilfe zu den Rottönen</translation>
    </message>
    <message>
        <source>Yellows</source>
        <translation>Gelbtöne</translation>
    </message>
    <message>
        <source>Colors Help</source>
        <translation>Hilfe zu den Farbtönen</translation>
    </message>
    <message>
        <source>Greens</source>
        <translation>Grüntöne</translation>
    </message>
    <message>
        <source>Cyans</source>
        <translation>Cyantöne</translation>
    </message>
    <message>
        <source>Blues</source>
        <translation>Blautöne</translation>
    </message>
    <message>
        <source>Magentas</source>
        <translation>Magentatöne</translation>
    </message>
    <message>
        <source>Color System:</source>
        <translation>Farbsystem:</translation>
    </message>
    <message>
        <source>Color System Help</source>
        <translation>Hilfe zum Farbsystem</translation>
    </message>
    <message>
        <source>Additive</source>
        <translation>Additiv</translation>
    </message>
    <message>
        <source>Subtractive</source>
        <translation>Subtraktiv</translation>
    </message>
    <message>
        <source>Color Filter</source>
        <translation>Farbfilter</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Sättigung</translation>
    </message>
    <message>
        <source>Density</source>
        <translation>Dichte</translation>
    </message>
    <message>
        <source>Higher values make the filter color the light more intensely</source>
        <translation>Höhere Werte lassen den Filter das Licht kräftiger färben</translation>
    </message>
    <message>
        <source>Color:</source>
        <translation>Farbe:</translation>
    </message>
    <message>
        <source>Color of a simulated filter in front of the lens</source>
        <translation>Farbe eines nachgebildeten Filters vor dem Objektiv</translation>
    </message>
    <message>
        <source>Cooling/Warming</source>
        <translation>Kühlen/Wärmen</translation>
    </message>
    <message>
        <source>Positive values warm the image, negative values cool it (independent of color filtering above))</source>
        <translation>Positive Werte machen das Bild wärmer, negative kühler (unabhängig vom Farbfilter oben)</translation>
    </message>
    <message>
        <source>Preserve Luminosity</source>
        <translation>Luminanz erhalten</translation>
    </message>
    <message>
        <source>Prevents luminosity changes due to color filtering or cooling/warming</source>
        <translation>Verhindert, dass Farbfilter, Kühlen oder Wärmen die Luminanz ändern</translation>
    </message>
    <message>
        <source>Master</source>
        <translation>Gesamt</translation>
    </message>
    <message>
        <source>Amount to increase/decrease saturation</source>
        <translation>Wie stark die Sättigung erhöht oder verringert wird</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Amount to saturate red areas</source>
        <translation>Wie stark rote Bereiche gesättigt werden</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Amount to saturate green areas</source>
        <translation>Wie stark grüne Bereiche gesättigt werden</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Amount to saturate blue areas</source>
        <translation>Wie stark blaue Bereiche gesättigt werden</translation>
    </message>
    <message>
        <source>Textures and Frames</source>
        <translation>Texturen und Rahmen</translation>
    </message>
    <message>
        <source>Double Exposure</source>
        <translation>Doppelbelichtung</translation>
    </message>
    <message>
        <source>Light Leaks</source>
        <translation>Lichtlecks</translation>
    </message>
    <message>
        <source>Resize Image</source>
        <translation>Bildgröße anpassen</translation>
    </message>
    <message>
        <source>Resize image to match frame</source>
        <translation>Bildgröße an den Rahmen anpassen</translation>
    </message>
</context>
<context>
    <name>FilmRender</name>
    <message>
        <source>Waiting for another Velmo program (%1, process %2), which holds %3 of the computer&apos;s memory.</source>
        <translation>Wartet auf ein anderes Velmo-Programm (%1, Prozess %2), das %3 des Arbeitsspeichers des Computers belegt.</translation>
    </message>
    <message>
        <source>%1 other Velmo programs hold %2 of the computer&apos;s memory, the most of it, %3, %4 (process %5).</source>
        <translation>%1 andere Velmo-Programme belegen %2 des Arbeitsspeichers des Computers, das meiste davon, %3, %4 (Prozess %5).</translation>
    </message>
    <message>
        <source>Waiting for %1 other Velmo programs, which hold %2 of the computer&apos;s memory, the most of it, %3, %4 (process %5).</source>
        <translation>Wartet auf %1 andere Velmo-Programme, die %2 des Arbeitsspeichers des Computers belegen, das meiste davon, %3, %4 (Prozess %5).</translation>
    </message>
    <message>
        <source>Another Velmo program (%1, process %2), stopped or not responding, holds %3 of the computer&apos;s memory.</source>
        <translation>Ein anderes Velmo-Programm (%1, Prozess %2), angehalten oder ohne Antwort, belegt %3 des Arbeitsspeichers des Computers.</translation>
    </message>
    <message>
        <source>Another Velmo program (%1, process %2) holds %3 of the computer&apos;s memory.</source>
        <translation>Ein anderes Velmo-Programm (%1, Prozess %2) belegt %3 des Arbeitsspeichers des Computers.</translation>
    </message>
    <message>
        <source>The look needs %1 of memory at this photo&apos;s size with what the program holds already, and its address-space limit allows it %2.</source>
        <translation>Der Look braucht bei der Größe dieses Fotos mit dem, was das Programm schon belegt, %1 Speicher, und seine Grenze für den Adressraum erlaubt ihm %2.</translation>
    </message>
    <message>
        <source>The look needs %1 of memory at this photo&apos;s size with what the program holds already, and its data-size limit allows it %2.</source>
        <translation>Der Look braucht bei der Größe dieses Fotos mit dem, was das Programm schon belegt, %1 Speicher, und seine Grenze für die Datengröße erlaubt ihm %2.</translation>
    </message>
    <message>
        <source>The look needs %1 of memory at this photo&apos;s size, and the program may take only %2 more within the memory limit of its control group (%3).</source>
        <translation>Der Look braucht bei der Größe dieses Fotos %1 Speicher, und das Programm darf innerhalb der Speichergrenze seiner Control Group (%3) nur noch %2 belegen.</translation>
    </message>
    <message>
        <source>The look needs %1 of memory at this photo&apos;s size, and the computer has only %2 free.</source>
        <translation>Der Look braucht bei der Größe dieses Fotos %1 Speicher, und der Computer hat nur %2 frei.</translation>
    </message>
    <message>
        <source>The look needs at least %1 of memory at this photo&apos;s size, and the program may take only %2 more within the memory limit of its control group (%3).</source>
        <translation>Der Look braucht bei der Größe dieses Fotos mindestens %1 Speicher, und das Programm darf innerhalb der Speichergrenze seiner Control Group (%3) nur noch %2 belegen.</translation>
    </message>
    <message>
        <source>The look needs at least %1 of memory at this photo&apos;s size, and the computer has only %2 free.</source>
        <translation>Der Look braucht bei der Größe dieses Fotos mindestens %1 Speicher, und der Computer hat nur %2 frei.</translation>
    </message>
    <message>
        <source>The look needs at least %1 of memory at this photo&apos;s size with what the program holds already, and its address-space limit allows it %2.</source>
        <translation>Der Look braucht bei der Größe dieses Fotos mit dem, was das Programm schon belegt, mindestens %1 Speicher, und seine Grenze für den Adressraum erlaubt ihm %2.</translation>
    </message>
    <message>
        <source>The look needs at least %1 of memory at this photo&apos;s size with what the program holds already, and its data-size limit allows it %2.</source>
        <translation>Der Look braucht bei der Größe dieses Fotos mit dem, was das Programm schon belegt, mindestens %1 Speicher, und seine Grenze für die Datengröße erlaubt ihm %2.</translation>
    </message>
</context>
<context>
    <name>FilterDialog</name>
    <message>
        <source>A thumbnail of the photos cannot be made for want of memory.</source>
        <translation>Ein Vorschaubild der Fotos kann mangels Speicher nicht erstellt werden.</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>1:1</source>
        <translation>1:1</translation>
    </message>
    <message>
        <source>CTRL+ALT+0</source>
        <translation>CTRL+ALT+0</translation>
    </message>
    <message>
        <source>Zoom to the actual pixels.</source>
        <translation>Auf die tatsächlichen Pixel zoomen.</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Einpassen</translation>
    </message>
    <message>
        <source>CTRL+0</source>
        <translation>CTRL+0</translation>
    </message>
    <message>
        <source>Shrink the image to fit in the preview window.</source>
        <translation>Das Bild so verkleinern, dass es ins Vorschaufenster passt.</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Einzoomen</translation>
    </message>
    <message>
        <source>Zoom into the image by one zoom step.</source>
        <translation>Um eine Zoomstufe in das Bild hineinzoomen.</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Auszoomen</translation>
    </message>
    <message>
        <source>Zoom out by one zoom step.</source>
        <translation>Um eine Zoomstufe aus dem Bild herauszoomen.</translation>
    </message>
    <message>
        <source>Filter Help...</source>
        <translation>Hilfe zum Filter …</translation>
    </message>
    <message>
        <source>Preferences...</source>
        <translation>Voreinstellungen …</translation>
    </message>
    <message>
        <source>Ctrl+K</source>
        <translation>Ctrl+K</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <comment>Undo</comment>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>Ctrl+Y</source>
        <comment>Redo</comment>
        <translation>Ctrl+Y</translation>
    </message>
    <message>
        <source>Ctrl+R</source>
        <comment>Load Neutral Settings</comment>
        <translation>Ctrl+R</translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <comment>Load Last Settings</comment>
        <translation>Ctrl+L</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <comment>Save Current Setting</comment>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>Configuration and help options.</source>
        <translation>Einstellungen und Hilfe.</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Video Tutorials...</source>
        <translation>Video-Anleitungen …</translation>
    </message>
    <message>
        <source>%1 Home Page...</source>
        <translation>Website von %1 …</translation>
    </message>
    <message>
        <source>%1 Forums...</source>
        <translation>Foren von %1 …</translation>
    </message>
    <message>
        <source>Support...</source>
        <translation>Support …</translation>
    </message>
    <message>
        <source>Sundrel Messages...</source>
        <translation>Sundrel-Nachrichten …</translation>
    </message>
    <message>
        <source>About %1...</source>
        <translation>Über %1 …</translation>
    </message>
    <message>
        <source>Unable to open &apos;%1&apos;.</source>
        <translation>„%1“ kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>%1 %2 | %3</source>
        <translation>%1 %2 | %3</translation>
    </message>
    <message>
        <source> (modified)</source>
        <translation> (geändert)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Apply All</source>
        <translation>Auf alle anwenden</translation>
    </message>
    <message>
        <source>Applies the filter to all images with settings you have chosen.</source>
        <translation>Wendet den Filter mit den gewählten Einstellungen auf alle Bilder an.</translation>
    </message>
    <message>
        <source>Cancels the filter and closes the preview window.  All previous work will be lost.</source>
        <translation>Bricht den Filter ab und schließt das Vorschaufenster.  Alle bisherigen Änderungen gehen verloren.</translation>
    </message>
    <message>
        <source>Applies the filter with the current settings.</source>
        <translation>Wendet den Filter mit den aktuellen Einstellungen an.</translation>
    </message>
    <message>
        <source>Cancels the filter and closes the preview window.</source>
        <translation>Bricht den Filter ab und schließt das Vorschaufenster.</translation>
    </message>
    <message>
        <source>Movable red box shows how much of your image is visible in the preview window.</source>
        <translation>Der verschiebbare rote Rahmen zeigt, welcher Teil Ihres Bildes im Vorschaufenster zu sehen ist.</translation>
    </message>
    <message>
        <source>Select the photo to process. Use the %1 and Shift keys to select multiple photos.</source>
        <translation>Wählen Sie das zu bearbeitende Foto. Mit den Tasten %1 und Umschalt wählen Sie mehrere Fotos.</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Vorgaben</translation>
    </message>
    <message>
        <source>Built-in settings for the current filter.</source>
        <translation>Mitgelieferte Vorgaben des aktuellen Filters.</translation>
    </message>
    <message>
        <source>Custom settings you have saved.</source>
        <translation>Eigene Vorgaben, die Sie gespeichert haben.</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save the current filter settings for later use.</source>
        <translation>Die aktuellen Filtereinstellungen als Vorgabe speichern.</translation>
    </message>
    <message>
        <source>ToolBar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>Switches to the Move tool; moves the image within the preview window.</source>
        <translation>Wechselt zum Verschieben-Werkzeug; verschiebt das Bild im Vorschaufenster.</translation>
    </message>
    <message>
        <source>Switches to the Zoom tool; zooms in or out of the preview window.</source>
        <translation>Wechselt zum Zoom-Werkzeug; zoomt im Vorschaufenster ein oder aus.</translation>
    </message>
    <message>
        <source>Switches to the Adjustment Tool; used to adjust the controls in the preview that are specific to this filter</source>
        <translation>Wechselt zum Anpassen-Werkzeug; damit stellen Sie die Regler dieses Filters direkt in der Vorschau ein</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Press to show original image</source>
        <translation>Gedrückt halten, um das Originalbild zu zeigen</translation>
    </message>
    <message>
        <source>Output On New Layer</source>
        <translation>Ausgabe auf neuer Ebene</translation>
    </message>
    <message>
        <source>Put the output on a new layer above the current one. Turn this off when recording an action! (Photoshop only).</source>
        <translation>Legt das Ergebnis auf eine neue Ebene über der aktuellen. Schalten Sie dies beim Aufzeichnen einer Aktion aus! (Nur Photoshop).</translation>
    </message>
    <message>
        <source>Overall Intensity</source>
        <translation>Gesamtintensität</translation>
    </message>
    <message>
        <source>Amount the filter will affect the image.</source>
        <translation>Wie stark der Filter das Bild verändert.</translation>
    </message>
    <message>
        <source>Type to set a new zoom level or choose one from the menu.</source>
        <translation>Tippen Sie eine neue Zoomstufe ein oder wählen Sie eine aus dem Menü.</translation>
    </message>
    <message>
        <source>Selects split mode for the preview</source>
        <translation>Wählt die geteilte Ansicht der Vorschau</translation>
    </message>
    <message>
        <source>A thumbnail of &apos;%1&apos; cannot be made: %2</source>
        <translation>Ein Vorschaubild von „%1“ kann nicht erstellt werden: %2</translation>
    </message>
</context>
<context>
    <name>FlickrReplyReader</name>
    <message>
        <source>The file is not an RSP file.</source>
        <translation>Die Datei ist keine RSP-Datei.</translation>
    </message>
    <message>
        <source>The service reported a failure without an error message.</source>
        <translation>Der Dienst meldete einen Fehler ohne Fehlermeldung.</translation>
    </message>
</context>
<context>
    <name>LayerCompositionControl</name>
    <message>
        <source>Layer Index</source>
        <translation>Ebene</translation>
    </message>
    <message>
        <source>Choose the layer</source>
        <translation>Ebene wählen</translation>
    </message>
    <message>
        <source>New Layer</source>
        <translation>Neue Ebene</translation>
    </message>
    <message>
        <source>Visible</source>
        <translation>Sichtbar</translation>
    </message>
    <message>
        <source>Show or hide texture.</source>
        <translation>Textur ein- oder ausblenden.</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>Rahmen</translation>
    </message>
    <message>
        <source>Choose an edge effect</source>
        <translation>Randeffekt wählen</translation>
    </message>
    <message>
        <source>Blend Mode</source>
        <translation>Füllmethode</translation>
    </message>
    <message>
        <source>Choose a blend mode</source>
        <translation>Füllmethode wählen</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Multiply</source>
        <translation>Multiplizieren</translation>
    </message>
    <message>
        <source>Screen</source>
        <translation>Negativ multiplizieren</translation>
    </message>
    <message>
        <source>Overlay</source>
        <translation>Ineinanderkopieren</translation>
    </message>
    <message>
        <source>Resize Mode</source>
        <translation>Größenanpassung</translation>
    </message>
    <message>
        <source>Choose how the edge effect will be resized</source>
        <translation>Wählen Sie, wie der Randeffekt in der Größe angepasst wird</translation>
    </message>
    <message>
        <source>Unconstrained</source>
        <translation>Frei</translation>
    </message>
    <message>
        <source>No Rotate</source>
        <translation>Nicht drehen</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>Deckkraft</translation>
    </message>
    <message>
        <source>Make the layer more or less transparent</source>
        <translation>Die Ebene mehr oder weniger transparent machen</translation>
    </message>
    <message>
        <source>Layer %1</source>
        <translation>Ebene %1</translation>
    </message>
    <message>
        <source>New Layer (%1 layers at most)</source>
        <translation>Neue Ebene (höchstens %1 Ebenen)</translation>
    </message>
    <message>
        <source>Layer file [%1] lies outside %2&apos;s data folders. Disabling this layer.</source>
        <translation>Die Ebenendatei [%1] liegt außerhalb der Datenordner von %2. Diese Ebene wird ausgeschaltet.</translation>
    </message>
    <message>
        <source>Layer file [%1] cannot be read as a picture. Disabling this layer.</source>
        <translation>Die Ebenendatei [%1] kann nicht als Bild gelesen werden. Diese Ebene wird ausgeschaltet.</translation>
    </message>
    <message>
        <source>Layer file [%1] could not be read: there is not enough memory. Disabling this layer.</source>
        <translation>Die Ebenendatei [%1] konnte nicht gelesen werden: Es ist nicht genug Speicher frei. Diese Ebene wird ausgeschaltet.</translation>
    </message>
    <message>
        <source>Layer file [%1] does not exist. Disabling this layer.</source>
        <translation>Die Ebenendatei [%1] ist nicht vorhanden. Diese Ebene wird ausgeschaltet.</translation>
    </message>
    <message>
        <source>Layer file [%1] is too large for a layer picture: %2. Disabling this layer.</source>
        <translation>Die Ebenendatei [%1] ist zu groß für ein Ebenenbild: %2. Diese Ebene wird ausgeschaltet.</translation>
    </message>
    <message>
        <source>%1. Disabling this layer.</source>
        <translation>%1. Diese Ebene wird ausgeschaltet.</translation>
    </message>
</context>
<context>
    <name>LayerPictures</name>
    <message>
        <source>&apos;%1&apos; cannot be laid over the photo: it is too large for a layer picture: %2.</source>
        <translation>„%1“ kann nicht über das Foto gelegt werden: Es ist zu groß für ein Ebenenbild: %2.</translation>
    </message>
    <message>
        <source>layer file [%1] changed while it was read; rendering again reads it as it is now</source>
        <translation>Die Ebenendatei [%1] wurde geändert, während sie gelesen wurde; erneutes Rendern liest sie, wie sie jetzt ist</translation>
    </message>
    <message>
        <source>layer file [%1] is damaged: it cannot be read to its end</source>
        <translation>Die Ebenendatei [%1] ist beschädigt: Sie kann nicht bis zu ihrem Ende gelesen werden</translation>
    </message>
    <message>
        <source>the layer pictures that do not fit in memory could not be written to %1 (%2)</source>
        <translation>Die Ebenenbilder, die nicht in den Speicher passen, konnten nicht in %1 geschrieben werden (%2)</translation>
    </message>
    <message>
        <source>not set</source>
        <translation>nicht gesetzt</translation>
    </message>
    <message>
        <source>the layer pictures that do not fit in memory have no folder to be written to: neither XDG_CACHE_HOME (%1) nor HOME (%2) names one; set either to a folder of yours, by its full path and other than the root folder</source>
        <translation>Die Ebenenbilder, die nicht in den Speicher passen, haben keinen Ordner, in den sie geschrieben werden können: Weder XDG_CACHE_HOME (%1) noch HOME (%2) nennt einen; setzen Sie eine der beiden Variablen auf einen Ihrer Ordner, mit vollem Pfad und nicht auf den Wurzelordner</translation>
    </message>
    <message>
        <source>(layer pictures take at most half of a disc&apos;s free room, and leave at least %1 free)</source>
        <translation>(Ebenenbilder belegen höchstens die Hälfte des freien Platzes eines Datenträgers und lassen mindestens %1 frei)</translation>
    </message>
    <message>
        <source>the layer pictures that do not fit in memory need %1 on the disc of %2, which can spare only %3 for them %4</source>
        <translation>Die Ebenenbilder, die nicht in den Speicher passen, brauchen %1 auf dem Datenträger von %2, der für sie nur %3 übrig hat %4</translation>
    </message>
    <message>
        <source>the disc of %1 can spare only %2 more for the layer pictures that do not fit in memory, which have taken %3 of it, and the next needs %4 %5</source>
        <translation>Der Datenträger von %1 hat nur noch %2 für die Ebenenbilder übrig, die nicht in den Speicher passen; sie belegen schon %3 davon, und das nächste braucht %4 %5</translation>
    </message>
    <message>
        <source>layer file [%1] has changed since it was last read and is no picture now</source>
        <translation>Die Ebenendatei [%1] wurde geändert, seit sie zuletzt gelesen wurde, und ist jetzt kein Bild</translation>
    </message>
</context>
<context>
    <name>LeftOutLayerPictures</name>
    <message>
        <source>&apos;%1&apos;: layer file [%2] lies outside %3&apos;s data folders.</source>
        <translation>„%1“: Die Ebenendatei [%2] liegt außerhalb der Datenordner von %3.</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: layer file [%2] cannot be read as a picture.</source>
        <translation>„%1“: Die Ebenendatei [%2] kann nicht als Bild gelesen werden.</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: layer file [%2] could not be read: there is not enough memory.</source>
        <translation>„%1“: Die Ebenendatei [%2] konnte nicht gelesen werden: Es ist nicht genug Speicher frei.</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: layer file [%2] does not exist.</source>
        <translation>„%1“: Die Ebenendatei [%2] ist nicht vorhanden.</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: layer file [%2] is too large for a layer picture: %3.</source>
        <translation>„%1“: Die Ebenendatei [%2] ist zu groß für ein Ebenenbild: %3.</translation>
    </message>
    <message>
        <source>it may have at most %1 megapixels (%2 if it is neither a JPEG nor a PNG) and %3 pixels on either side, its file at most %4 MB, a progressive JPEG at most %5 scans, fewer the larger it is, and an XPM at most %6 colours, none more than its pixels</source>
        <translation>Es darf höchstens %1 Megapixel haben (%2, wenn es weder ein JPEG noch ein PNG ist) und auf jeder Seite höchstens %3 Pixel, seine Datei höchstens %4 MB, ein progressives JPEG höchstens %5 Scans, umso weniger, je größer es ist, und ein XPM höchstens %6 Farben, keine mehr als seine Pixel</translation>
    </message>
    <message>
        <source>... and %1 more.</source>
        <translation>… und %1 weitere.</translation>
    </message>
    <message>
        <source>These layers are left out of the photos, as their pictures cannot be used:

%1</source>
        <translation>Diese Ebenen werden in den Fotos weggelassen, da ihre Bilder nicht verwendet werden können:

%1</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: %2.</source>
        <translation>„%1“: %2.</translation>
    </message>
</context>
<context>
    <name>LookDriver</name>
    <message>
        <source>the look&apos;s working image at this photo&apos;s size does not fit in memory and needs %1 on the disc of %2, which can spare only %3 for it (what the program keeps there takes at most half of a disc&apos;s free room, and leaves at least %4 free)</source>
        <translation>Das Arbeitsbild des Looks passt bei dieser Fotogröße nicht in den Speicher und braucht %1 auf dem Datenträger von %2, der dafür nur %3 übrig hat (was das Programm dort ablegt, belegt höchstens die Hälfte des freien Platzes eines Datenträgers und lässt mindestens %4 frei)</translation>
    </message>
    <message>
        <source>the look&apos;s working image, which does not fit in memory, could not be kept in %1: %2</source>
        <translation>Das Arbeitsbild des Looks, das nicht in den Speicher passt, konnte nicht in %1 abgelegt werden: %2</translation>
    </message>
    <message>
        <source>%1; without the disc the look needs %2 of memory at this photo&apos;s size with what the program holds already</source>
        <translation>%1; ohne den Datenträger braucht der Look bei der Größe dieses Fotos mit dem, was das Programm schon belegt, %2 Speicher</translation>
    </message>
    <message>
        <source>%1; without the disc the look needs %2 of memory at this photo&apos;s size</source>
        <translation>%1; ohne den Datenträger braucht der Look bei der Größe dieses Fotos %2 Speicher</translation>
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
    <name>MemoryRefusal</name>
    <message>
        <source>The program holds %1 already, and its data-size limit allows it %2.</source>
        <translation>Das Programm belegt bereits %1, und seine Grenze für die Datengröße erlaubt ihm %2.</translation>
    </message>
    <message>
        <source>The program holds %1 already, and its address-space limit allows it %2.</source>
        <translation>Das Programm belegt bereits %1, und seine Grenze für den Adressraum erlaubt ihm %2.</translation>
    </message>
</context>
<context>
    <name>MultipleThumbnailsWidget</name>
    <message>
        <source>The filter ran out of available memory while rendering the preview image.</source>
        <translation>Beim Rendern des Vorschaubilds war nicht genug Speicher für den Filter frei.</translation>
    </message>
</context>
<context>
    <name>PartialSettingsThumbnailsWidget</name>
    <message>
        <source>Bypass</source>
        <translation>Bypass</translation>
    </message>
    <message>
        <source>Desaturated</source>
        <translation>Entsättigt</translation>
    </message>
    <message>
        <source>Faded</source>
        <translation>Verblasst</translation>
    </message>
    <message>
        <source>Yellowed</source>
        <translation>Vergilbt</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>Petrol</translation>
    </message>
    <message>
        <source>Velvet</source>
        <translation>Samt</translation>
    </message>
    <message>
        <source>Oldachrome</source>
        <translation>Oldachrome</translation>
    </message>
    <message>
        <source>Flash SX-70</source>
        <translation>Blitz SX-70</translation>
    </message>
    <message>
        <source>2 Strip</source>
        <translation>Zweifarben</translation>
    </message>
    <message>
        <source>Ultra Contrast</source>
        <translation>Ultrakontrast</translation>
    </message>
    <message>
        <source>Emerald</source>
        <translation>Smaragd</translation>
    </message>
    <message>
        <source>Overexposed</source>
        <translation>Überbelichtet</translation>
    </message>
    <message>
        <source>Flash Blue</source>
        <translation>Blitzblau</translation>
    </message>
    <message>
        <source>Inflamed</source>
        <translation>Glühend</translation>
    </message>
    <message>
        <source>Crisp</source>
        <translation>Knackig</translation>
    </message>
    <message>
        <source>Crunchy</source>
        <translation>Kernig</translation>
    </message>
    <message>
        <source>Fine Grain</source>
        <translation>Feinkorn</translation>
    </message>
    <message>
        <source>Gritty</source>
        <translation>Grobkörnig</translation>
    </message>
    <message>
        <source>Pushed</source>
        <translation>Gepusht</translation>
    </message>
    <message>
        <source>Glamour</source>
        <translation>Glamour</translation>
    </message>
    <message>
        <source>Dreamy</source>
        <translation>Verträumt</translation>
    </message>
    <message>
        <source>Cheap Lens</source>
        <translation>Billigobjektiv</translation>
    </message>
    <message>
        <source>Plastic Lens</source>
        <translation>Plastiklinse</translation>
    </message>
    <message>
        <source>Light Leak</source>
        <translation>Lichtleck</translation>
    </message>
    <message>
        <source>Sunburn</source>
        <translation>Sonnenbrand</translation>
    </message>
    <message>
        <source>Enlargement</source>
        <translation>Vergrößerung</translation>
    </message>
    <message>
        <source>Vignette</source>
        <translation>Vignette</translation>
    </message>
    <message>
        <source>Coffee</source>
        <translation>Kaffee</translation>
    </message>
    <message>
        <source>Peeled</source>
        <translation>Abgezogen</translation>
    </message>
    <message>
        <source>Viewfinder</source>
        <translation>Sucher</translation>
    </message>
    <message>
        <source>Dirty</source>
        <translation>Schmutzig</translation>
    </message>
    <message>
        <source>Film Code</source>
        <translation>Filmcode</translation>
    </message>
    <message>
        <source>Grunge</source>
        <translation>Grunge</translation>
    </message>
    <message>
        <source>Telescope</source>
        <translation>Teleskop</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>Porträt</translation>
    </message>
    <message>
        <source>Negative</source>
        <translation>Negativ</translation>
    </message>
    <message>
        <source>Crumpled</source>
        <translation>Zerknittert</translation>
    </message>
    <message>
        <source>Scallop</source>
        <translation>Büttenrand</translation>
    </message>
    <message>
        <source>Burn</source>
        <translation>Angesengt</translation>
    </message>
    <message>
        <source>Film</source>
        <translation>Film</translation>
    </message>
    <message>
        <source>Mood</source>
        <translation>Stimmung</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>Rahmen</translation>
    </message>
</context>
<context>
    <name>PhotoColours</name>
    <message>
        <source>a black-and-white (grayscale) photo, not a colour one.</source>
        <translation>ein Schwarzweißfoto (Graustufen), kein Farbfoto.</translation>
    </message>
    <message>
        <source>a CMYK photo, as made for printing, not an RGB colour one.</source>
        <translation>ein CMYK-Foto, wie für den Druck angelegt, kein RGB-Farbfoto.</translation>
    </message>
    <message>
        <source>a photo whose colours are neither RGB nor grayscale.</source>
        <translation>ein Foto, dessen Farben weder RGB noch Graustufen sind.</translation>
    </message>
</context>
<context>
    <name>PhotoIntake</name>
    <message>
        <source>a named pipe, not a photo file.</source>
        <translation>eine benannte Pipe, keine Fotodatei.</translation>
    </message>
    <message>
        <source>a device, not a photo file.</source>
        <translation>ein Gerät, keine Fotodatei.</translation>
    </message>
    <message>
        <source>not a regular file, so not a photo.</source>
        <translation>keine gewöhnliche Datei und daher kein Foto.</translation>
    </message>
    <message>
        <source>not a JPEG photo.</source>
        <translation>kein JPEG-Foto.</translation>
    </message>
    <message>
        <source>%1, not a JPEG photo.</source>
        <translation>%1, kein JPEG-Foto.</translation>
    </message>
    <message>
        <source>there is no such file or folder.</source>
        <translation>Diese Datei oder dieser Ordner ist nicht vorhanden.</translation>
    </message>
    <message>
        <source>a JPEG photo, but only files whose names end in .jpg or .jpeg are opened.</source>
        <translation>ein JPEG-Foto, aber geöffnet werden nur Dateien, deren Namen auf .jpg oder .jpeg enden.</translation>
    </message>
    <message>
        <source>not a file on this computer.</source>
        <translation>keine Datei auf diesem Computer.</translation>
    </message>
    <message>
        <source>... and %1 more.</source>
        <translation>… und %1 weitere.</translation>
    </message>
    <message>
        <source>%1 opens only colour photos in JPEG files, whose names end in .jpg or .jpeg. These were not opened:

%2</source>
        <translation>%1 öffnet nur Farbfotos in JPEG-Dateien, deren Namen auf .jpg oder .jpeg enden. Diese wurden nicht geöffnet:

%2</translation>
    </message>
</context>
<context>
    <name>PhotoMemory</name>
    <message>
        <source>The photo needs %1 of memory to be opened, and the computer has only %2 free.</source>
        <translation>Das Foto braucht zum Öffnen %1 Speicher, und der Computer hat nur %2 frei.</translation>
    </message>
    <message>
        <source>The photo needs %1 of memory to be opened, and the program may take only %2 more within the memory limit of its control group (%3).</source>
        <translation>Das Foto braucht zum Öffnen %1 Speicher, und das Programm darf innerhalb der Speichergrenze seiner Control Group (%3) nur noch %2 belegen.</translation>
    </message>
    <message>
        <source>The photo needs %1 of memory to be opened with what the program holds already, and its address-space limit allows it %2.</source>
        <translation>Das Foto braucht zum Öffnen mit dem, was das Programm schon belegt, %1 Speicher, und seine Grenze für den Adressraum erlaubt ihm %2.</translation>
    </message>
    <message>
        <source>The photo needs %1 of memory to be opened with what the program holds already, and its data-size limit allows it %2.</source>
        <translation>Das Foto braucht zum Öffnen mit dem, was das Programm schon belegt, %1 Speicher, und seine Grenze für die Datengröße erlaubt ihm %2.</translation>
    </message>
    <message>
        <source>The photo and its look need %1 of memory, and the computer has only %2 free.</source>
        <translation>Das Foto und sein Look brauchen %1 Speicher, und der Computer hat nur %2 frei.</translation>
    </message>
    <message>
        <source>The photo and its look need %1 of memory, and the program may take only %2 more within the memory limit of its control group (%3).</source>
        <translation>Das Foto und sein Look brauchen %1 Speicher, und das Programm darf innerhalb der Speichergrenze seiner Control Group (%3) nur noch %2 belegen.</translation>
    </message>
    <message>
        <source>The photo and its look need %1 of memory with what the program holds already, and its address-space limit allows it %2.</source>
        <translation>Das Foto und sein Look brauchen mit dem, was das Programm schon belegt, %1 Speicher, und seine Grenze für den Adressraum erlaubt ihm %2.</translation>
    </message>
    <message>
        <source>The photo and its look need %1 of memory with what the program holds already, and its data-size limit allows it %2.</source>
        <translation>Das Foto und sein Look brauchen mit dem, was das Programm schon belegt, %1 Speicher, und seine Grenze für die Datengröße erlaubt ihm %2.</translation>
    </message>
</context>
<context>
    <name>PreferencesDialog</name>
    <message>
        <source>Use progressive preview</source>
        <translation>Schrittweise Vorschau verwenden</translation>
    </message>
    <message>
        <source>Uncheck this box if you want to disable the progressive refinement in the preview</source>
        <translation>Schalten Sie dies aus, wenn die Vorschau nicht schrittweise verfeinert werden soll</translation>
    </message>
    <message>
        <source>Disable Output On New Layer</source>
        <translation>„Ausgabe auf neuer Ebene“ ausschalten</translation>
    </message>
    <message>
        <source>Disable the feature that renders the results of the filter on a new layer</source>
        <translation>Schaltet die Funktion aus, die das Ergebnis des Filters auf eine neue Ebene rendert</translation>
    </message>
    <message>
        <source>Ask me before making a network connection</source>
        <translation>Vor jeder Netzwerkverbindung fragen</translation>
    </message>
    <message>
        <source>Favor Memory or Speed</source>
        <translation>Speicher oder Geschwindigkeit bevorzugen</translation>
    </message>
    <message>
        <source>Size of squares in checkerboard pattern</source>
        <translation>Größe der Felder im Schachbrettmuster</translation>
    </message>
    <message>
        <source>Color 1</source>
        <translation>Farbe 1</translation>
    </message>
    <message>
        <source>Color 2</source>
        <translation>Farbe 2</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Custom Matte Color</source>
        <translation>Eigene Hintergrundfarbe</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Täglich</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Wöchentlich</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Monatlich</translation>
    </message>
    <message>
        <source>Every 6 months</source>
        <translation>Alle 6 Monate</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keiner</translation>
    </message>
    <message>
        <source>Black Matte</source>
        <translation>Schwarzer Hintergrund</translation>
    </message>
    <message>
        <source>Gray Matte</source>
        <translation>Grauer Hintergrund</translation>
    </message>
    <message>
        <source>White Matte</source>
        <translation>Weißer Hintergrund</translation>
    </message>
    <message>
        <source>Custom Matte</source>
        <translation>Eigener Hintergrund</translation>
    </message>
    <message>
        <source>Changes the way the background is drawn on images with transparency</source>
        <translation>Ändert, wie der Hintergrund bei Bildern mit Transparenz gezeichnet wird</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Close the dialog and apply changes</source>
        <translation>Dialog schließen und Änderungen übernehmen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Close the dialog and discard changes</source>
        <translation>Dialog schließen und Änderungen verwerfen</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Voreinstellungen</translation>
    </message>
    <message>
        <source>Performance</source>
        <translation>Leistung</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Speicher</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Geschwindigkeit</translation>
    </message>
    <message>
        <source>Transparency Settings</source>
        <translation>Transparenzeinstellungen</translation>
    </message>
    <message>
        <source>Style: </source>
        <translation>Stil: </translation>
    </message>
    <message>
        <source>Checkerboard</source>
        <translation>Schachbrett</translation>
    </message>
    <message>
        <source>Grid Size (pixels)</source>
        <translation>Feldgröße (Pixel)</translation>
    </message>
    <message>
        <source>Reset to Default</source>
        <translation>Standard wiederherstellen</translation>
    </message>
    <message>
        <source>Reset the checkerboard parameters to the factory default</source>
        <translation>Das Schachbrettmuster auf die Werkseinstellung zurücksetzen</translation>
    </message>
    <message>
        <source>Matte Color</source>
        <translation>Hintergrundfarbe</translation>
    </message>
    <message>
        <source>Sundrel</source>
        <translation>Sundrel</translation>
    </message>
    <message>
        <source>This program can use an internet connection to check
 for product updates and special offers.</source>
        <translation>Dieses Programm kann über eine Internetverbindung
 nach Produktaktualisierungen und Sonderangeboten suchen.</translation>
    </message>
    <message>
        <source>Message checking frequency: </source>
        <translation>Nach Nachrichten suchen: </translation>
    </message>
    <message>
        <source>Miscellaneous</source>
        <translation>Sonstiges</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Ausführen</translation>
    </message>
    <message>
        <source>The user settings from the old version are imported automatically.
Use this button if you want to force the process to run again.</source>
        <translation>Die eigenen Vorgaben der alten Version werden automatisch übernommen.
Mit dieser Schaltfläche können Sie die Übernahme erneut ausführen.</translation>
    </message>
    <message>
        <source> user settings have already been imported.
Press this button if you want to do it again.</source>
        <translation>: Die eigenen Vorgaben wurden bereits übernommen.
Drücken Sie diese Schaltfläche, um sie erneut zu übernehmen.</translation>
    </message>
    <message>
        <source>Please press the button to import 
</source>
        <translation>Bitte drücken Sie die Schaltfläche, um die eigenen Vorgaben von 
</translation>
    </message>
    <message>
        <source> user settings.</source>
        <translation> zu übernehmen.</translation>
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
    <message>
        <source>This copy of %1 has no photo window yet, so it cannot open photos.</source>
        <translation>Diese Kopie von %1 hat noch kein Fotofenster und kann daher keine Fotos öffnen.</translation>
    </message>
    <message>
        <source>Continue viewing failed assertions?</source>
        <translation>Weitere fehlgeschlagene Zusicherungen anzeigen?</translation>
    </message>
    <message>
        <source>Debugger</source>
        <translation>Debugger</translation>
    </message>
    <message>
        <source>The filter ran out of available memory while rendering the preview image.</source>
        <translation>Beim Rendern des Vorschaubilds war nicht genug Speicher für den Filter frei.</translation>
    </message>
    <message>
        <source>A general error occurred during previewing.  Restarting the application may fix the problem.</source>
        <translation>Bei der Vorschau ist ein allgemeiner Fehler aufgetreten.  Ein Neustart der Anwendung kann das Problem beheben.</translation>
    </message>
    <message>
        <source>The preview cannot be rendered: %1</source>
        <translation>Die Vorschau kann nicht gerendert werden: %1</translation>
    </message>
</context>
<context>
    <name>QtFlickr</name>
    <message>
        <source>Flickr is not configured: the settings hold no API key or shared secret.</source>
        <translation>Flickr ist nicht eingerichtet: Die Einstellungen enthalten keinen API-Schlüssel und kein gemeinsames Geheimnis.</translation>
    </message>
    <message>
        <source>The Flickr address &quot;%1&quot; is not a secure (HTTPS) address.</source>
        <translation>Die Flickr-Adresse „%1“ ist keine sichere (HTTPS-)Adresse.</translation>
    </message>
    <message>
        <source>The photo &quot;%1&quot; cannot be read: %2</source>
        <translation>Das Foto „%1“ kann nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>QtPoolUnderALimit</name>
    <message>
        <source>The program cannot start a thread within its memory limit.</source>
        <translation>Das Programm kann innerhalb seiner Speichergrenze keinen Thread starten.</translation>
    </message>
</context>
<context>
    <name>RSSFeed</name>
    <message>
        <source>Click here to see new messages from %1.</source>
        <translation>Hier klicken, um neue Nachrichten von %1 zu sehen.</translation>
    </message>
    <message>
        <source>%1 new %2 available. Click to view.</source>
        <translation>%1 %2 verfügbar. Zum Ansehen klicken.</translation>
    </message>
    <message>
        <source>messages</source>
        <translation>neue Nachrichten</translation>
    </message>
    <message>
        <source>message</source>
        <translation>neue Nachricht</translation>
    </message>
</context>
<context>
    <name>RandomSeedControl</name>
    <message>
        <source>Random Seed</source>
        <translation>Zufallswert</translation>
    </message>
    <message>
        <source>Controls the random aspect of the filter</source>
        <translation>Steuert den Zufallsanteil des Filters</translation>
    </message>
</context>
<context>
    <name>SaveDialog</name>
    <message>
        <source>Photoshop Elements</source>
        <translation>Photoshop Elements</translation>
    </message>
    <message>
        <source>iPhoto</source>
        <translation>iPhoto</translation>
    </message>
    <message>
        <source>ACDSee Photo Manager</source>
        <translation>ACDSee Photo Manager</translation>
    </message>
    <message>
        <source>Picasa</source>
        <translation>Picasa</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Eigene</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>: Save To Disk</source>
        <translation>: Auf Festplatte speichern</translation>
    </message>
    <message>
        <source>Processing:</source>
        <translation>Bearbeitung:</translation>
    </message>
    <message>
        <source>Preset:</source>
        <translation>Vorgabe:</translation>
    </message>
    <message>
        <source>Same folder as original image</source>
        <translation>Im Ordner des Originalbilds</translation>
    </message>
    <message>
        <source>Other Folder</source>
        <translation>Anderer Ordner</translation>
    </message>
    <message>
        <source>Folder:</source>
        <translation>Ordner:</translation>
    </message>
    <message>
        <source>Suffix:</source>
        <translation>Namenszusatz:</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Originalgröße</translation>
    </message>
    <message>
        <source>Large (1600 pixels long)</source>
        <translation>Groß (1600 Pixel lang)</translation>
    </message>
    <message>
        <source>Medium (640 pixels long)</source>
        <translation>Mittel (640 Pixel lang)</translation>
    </message>
    <message>
        <source>Small (320 pixels long)</source>
        <translation>Klein (320 Pixel lang)</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Progress:</source>
        <translation>Fortschritt:</translation>
    </message>
    <message>
        <source>Browse For Folder</source>
        <translation>Ordner auswählen</translation>
    </message>
    <message>
        <source>Example: Photo%1.jpg</source>
        <translation>Beispiel: Foto%1.jpg</translation>
    </message>
    <message>
        <source>The suffix &quot;%1&quot; holds &quot;/&quot;, which no file name may hold. Please remove it and save again.</source>
        <translation>Der Namenszusatz „%1“ enthält „/“, das in keinem Dateinamen stehen darf. Bitte entfernen Sie es und speichern Sie erneut.</translation>
    </message>
    <message>
        <source>Unable to create the folder &apos;%1&apos;: %2</source>
        <translation>Der Ordner „%1“ kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>File Overwrite Warning</source>
        <translation>Warnung: Dateien werden überschrieben</translation>
    </message>
    <message>
        <source>These existing files will be overwritten:

%1

Do you want to continue?</source>
        <translation>Diese vorhandenen Dateien werden überschrieben:

%1

Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>
</source>
        <translation>
</translation>
    </message>
</context>
<context>
    <name>SelectingFiles</name>
    <message numerus="yes">
        <source>%1 selected out of %n pictures</source>
        <translation>
            <numerusform>%1 von %n Bild ausgewählt</numerusform>
            <numerusform>%1 von %n Bildern ausgewählt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>All %n pictures</source>
        <translation>
            <numerusform>Das einzige Bild</numerusform>
            <numerusform>Alle %n Bilder</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ServiceReply</name>
    <message>
        <source>The service made no progress for %1 seconds, so the request was given up.</source>
        <translation>Der Dienst kam %1 Sekunden lang nicht voran, daher wurde die Anfrage aufgegeben.</translation>
    </message>
    <message>
        <source>The service sent the request on to another address (HTTP status %1); it was not followed, since requests go to the configured address only.</source>
        <translation>Der Dienst leitete die Anfrage an eine andere Adresse weiter (HTTP-Status %1); dem wurde nicht gefolgt, da Anfragen nur an die eingerichtete Adresse gehen.</translation>
    </message>
    <message>
        <source>The service answered with HTTP status %1.</source>
        <translation>Der Dienst antwortete mit HTTP-Status %1.</translation>
    </message>
    <message>
        <source>The service answered with HTTP status %1 (%2).</source>
        <translation>Der Dienst antwortete mit HTTP-Status %1 (%2).</translation>
    </message>
    <message>
        <source>The answer was larger than %1 MB and was not read.</source>
        <translation>Die Antwort war größer als %1 MB und wurde nicht gelesen.</translation>
    </message>
</context>
<context>
    <name>ServiceSetup</name>
    <message>
        <source>Optional: %1, the group whose pool your photos may join.</source>
        <translation>Optional: %1, die Gruppe, in deren Pool Ihre Fotos aufgenommen werden können.</translation>
    </message>
    <message>
        <source>an https:// address</source>
        <translation>eine https://-Adresse</translation>
    </message>
    <message>
        <source>Uploading to %1 is not set up yet.

%2 comes without keys for %1: register an application of your own with %1 to get them. Then quit %2 and fill them in, in the group [%3] of the settings file
%4

%5</source>
        <translation>Das Hochladen zu %1 ist noch nicht eingerichtet.

%2 wird ohne Schlüssel für %1 ausgeliefert: Registrieren Sie bei %1 eine eigene Anwendung, um sie zu erhalten. Beenden Sie dann %2 und tragen Sie sie in der Gruppe [%3] der Einstellungsdatei ein:
%4

%5</translation>
    </message>
    <message>
        <source>The README, installed as %1, tells more.</source>
        <translation>Mehr dazu steht in der README, installiert als %1.</translation>
    </message>
</context>
<context>
    <name>SettingsTreeWidget</name>
    <message>
        <source>The file could not be written</source>
        <translation>Die Datei konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>The setting was left as it was.</source>
        <translation>Die Vorgabe blieb unverändert.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Send By E-Mail</source>
        <translation>Per E-Mail senden</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>Edit Name, Category, or Comment</source>
        <translation>Name, Kategorie oder Kommentar bearbeiten</translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; cannot be edited: its file is missing, damaged or not a setting.

%2</source>
        <translation>Die Vorgabe „%1“ kann nicht bearbeitet werden: Ihre Datei fehlt, ist beschädigt oder keine Vorgabe.

%2</translation>
    </message>
    <message>
        <source>Are you sure you want to delete &apos;</source>
        <translation>Möchten Sie „</translation>
    </message>
    <message>
        <source>&apos;? This operation cannot be undone</source>
        <translation>“ wirklich löschen? Dieser Vorgang kann nicht rückgängig gemacht werden</translation>
    </message>
    <message>
        <source>The setting file is already in this folder.</source>
        <translation>Die Vorgabendatei liegt bereits in diesem Ordner.</translation>
    </message>
    <message>
        <source>already exists. Would you like to replace it? This operation cannot be undone</source>
        <translation>ist bereits vorhanden. Möchten Sie die Vorgabe ersetzen? Dieser Vorgang kann nicht rückgängig gemacht werden</translation>
    </message>
    <message>
        <source>The setting file was exported successfully.</source>
        <translation>Die Vorgabendatei wurde exportiert.</translation>
    </message>
    <message>
        <source>The setting file could not be exported.</source>
        <translation>Die Vorgabendatei konnte nicht exportiert werden.</translation>
    </message>
    <message>
        <source>Unable to make a reference to the setting file.</source>
        <translation>Es kann kein Verweis auf die Vorgabendatei erstellt werden.</translation>
    </message>
    <message>
        <source>The setting file &apos;%1&apos; has been attached to this message.</source>
        <translation>Die Vorgabendatei „%1“ wurde dieser Nachricht angehängt.</translation>
    </message>
    <message>
        <source>Error detected while emailing the setting.

%1</source>
        <translation>Beim Versenden der Vorgabe per E-Mail ist ein Fehler aufgetreten.

%1</translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; cannot be read: its file is missing, damaged or not a setting.
The current parameters are unchanged.

%2</source>
        <translation>Die Vorgabe „%1“ kann nicht gelesen werden: Ihre Datei fehlt, ist beschädigt oder keine Vorgabe.
Die aktuellen Parameter bleiben unverändert.

%2</translation>
    </message>
    <message>
        <source>User Settings</source>
        <translation>Eigene Vorgaben</translation>
    </message>
    <message>
        <source>Factory Settings</source>
        <translation>Mitgelieferte Vorgaben</translation>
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
        <source>Failed rendering &apos;%1&apos;: %2.
</source>
        <translation>„%1“ konnte nicht gerendert werden: %2.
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
    <message>
        <source>there is not enough memory to open it.</source>
        <translation>Zum Öffnen ist nicht genug Speicher frei.</translation>
    </message>
    <message>
        <source>the file is missing or may not be read.</source>
        <translation>Die Datei fehlt oder darf nicht gelesen werden.</translation>
    </message>
    <message>
        <source>only colour photos in JPEG files, whose names end in .jpg or .jpeg, can be opened.</source>
        <translation>Geöffnet werden nur Farbfotos in JPEG-Dateien, deren Namen auf .jpg oder .jpeg enden.</translation>
    </message>
    <message>
        <source>the file is damaged or is not a photo.</source>
        <translation>Die Datei ist beschädigt oder kein Foto.</translation>
    </message>
    <message>
        <source>it is %1</source>
        <translation>Es ist %1</translation>
    </message>
    <message>
        <source>only photos of 8 or 16 bits per channel can be opened.</source>
        <translation>Geöffnet werden nur Fotos mit 8 oder 16 Bit pro Kanal.</translation>
    </message>
    <message>
        <source>only RGB colour photos of 8 or 16 bits per channel can be opened.</source>
        <translation>Geöffnet werden nur RGB-Farbfotos mit 8 oder 16 Bit pro Kanal.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; cannot be opened: %2</source>
        <translation>„%1“ kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>Unable to load &apos;%1&apos;: %2</source>
        <translation>„%1“ kann nicht geladen werden: %2</translation>
    </message>
    <message>
        <source>Unable to load &apos;%1&apos;: Ran out of memory.</source>
        <translation>„%1“ kann nicht geladen werden: Nicht genug Speicher.</translation>
    </message>
    <message>
        <source>Unable to load &apos;%1&apos;. Please verify that it is a valid TIFF image.</source>
        <translation>„%1“ kann nicht geladen werden. Bitte prüfen Sie, ob es ein gültiges TIFF-Bild ist.</translation>
    </message>
    <message>
        <source>Unable to load &apos;%1&apos;</source>
        <translation>„%1“ kann nicht geladen werden</translation>
    </message>
    <message>
        <source>Unable to render &apos;%1&apos;: %2
</source>
        <translation>„%1“ kann nicht gerendert werden: %2
</translation>
    </message>
    <message>
        <source>its XMP metadata is %1</source>
        <translation>Seine XMP-Metadaten sind %1</translation>
    </message>
</context>
<context>
    <name>StandaloneHostApplication</name>
    <message>
        <source>The program ran out of memory, and what it was doing was not finished.</source>
        <translation>Dem Programm ist der Speicher ausgegangen, und was es gerade tat, wurde nicht beendet.</translation>
    </message>
    <message>
        <source>What the program was doing failed: %1</source>
        <translation>Was das Programm gerade tat, ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>What the program was doing failed.</source>
        <translation>Was das Programm gerade tat, ist fehlgeschlagen.</translation>
    </message>
</context>
<context>
    <name>SundrelWidget</name>
    <message>
        <source>Click here for new messages from Corvane</source>
        <translation>Hier klicken für neue Nachrichten von Corvane</translation>
    </message>
    <message>
        <source>Would you like to check for new Sundrel messages from Corvane?  You can turn off this warning and change other Sundrel settings by accessing the preferences dialog.</source>
        <translation>Möchten Sie nach neuen Sundrel-Nachrichten von Corvane suchen?  Diesen Hinweis und weitere Sundrel-Einstellungen können Sie in den Voreinstellungen ändern.</translation>
    </message>
</context>
<context>
    <name>ToFacebookDialog</name>
    <message>
        <source>: Upload to Facebook</source>
        <translation>: Zu Facebook hochladen</translation>
    </message>
    <message>
        <source>Please authorize Velmo to upload photos to Facebook.</source>
        <translation>Bitte erlauben Sie Velmo, Fotos zu Facebook hochzuladen.</translation>
    </message>
    <message>
        <source>Stop Authorization</source>
        <translation>Autorisierung beenden</translation>
    </message>
    <message>
        <source>Welcome:</source>
        <translation>Willkommen:</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Originalgröße</translation>
    </message>
    <message>
        <source>Large (1600 pixels long)</source>
        <translation>Groß (1600 Pixel lang)</translation>
    </message>
    <message>
        <source>Medium (640 pixels long)</source>
        <translation>Mittel (640 Pixel lang)</translation>
    </message>
    <message>
        <source>Small (320 pixels long)</source>
        <translation>Klein (320 Pixel lang)</translation>
    </message>
    <message>
        <source>Autotag:</source>
        <translation>Automatische Tags:</translation>
    </message>
    <message>
        <source>Automatically add filename and settings.</source>
        <translation>Dateiname und Einstellungen automatisch hinzufügen.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Hochladen</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;%1&quot;&gt;See what others are doing!&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;%1&quot;&gt;Sehen Sie, was andere machen!&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Progress:</source>
        <translation>Fortschritt:</translation>
    </message>
    <message>
        <source>No secret store is available to keep your Facebook authorization, so it is kept only until %1 quits.</source>
        <translation>Es ist kein Schlüsselspeicher verfügbar, der Ihre Facebook-Autorisierung aufbewahren könnte; sie gilt daher nur, bis %1 beendet wird.</translation>
    </message>
    <message>
        <source>Manual Authorization</source>
        <translation>Manuelle Autorisierung</translation>
    </message>
    <message>
        <source>Please paste text here</source>
        <translation>Bitte fügen Sie den Text hier ein</translation>
    </message>
    <message>
        <source>You need to paste the authorization URL here, or hit Cancel to exit</source>
        <translation>Fügen Sie hier die Autorisierungsadresse ein, oder klicken Sie zum Beenden auf „Abbrechen“</translation>
    </message>
    <message>
        <source>: Upload Errors</source>
        <translation>: Fehler beim Hochladen</translation>
    </message>
</context>
<context>
    <name>ToFlickrDialog</name>
    <message>
        <source>Unable to open &apos;%1&apos;.</source>
        <translation>„%1“ kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>: Upload to Flickr</source>
        <translation>: Zu Flickr hochladen</translation>
    </message>
    <message>
        <source>Welcome:</source>
        <translation>Willkommen:</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>Photoset:</source>
        <translation>Album:</translation>
    </message>
    <message>
        <source>Permission:</source>
        <translation>Berechtigung:</translation>
    </message>
    <message>
        <source>Add to %1 group pool</source>
        <translation>Zum Gruppenpool von %1 hinzufügen</translation>
    </message>
    <message>
        <source>Add your photos to the %1 group pool</source>
        <translation>Fügen Sie Ihre Fotos dem Gruppenpool von %1 hinzu</translation>
    </message>
    <message>
        <source>Share your pictures! &lt;a href=&quot;%1&quot;&gt;Join our Group!&lt;/a&gt;</source>
        <translation>Teilen Sie Ihre Bilder! &lt;a href=&quot;%1&quot;&gt;Treten Sie unserer Gruppe bei!&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Originalgröße</translation>
    </message>
    <message>
        <source>Large (1600 pixels long)</source>
        <translation>Groß (1600 Pixel lang)</translation>
    </message>
    <message>
        <source>Medium (640 pixels long)</source>
        <translation>Mittel (640 Pixel lang)</translation>
    </message>
    <message>
        <source>Small (320 pixels long)</source>
        <translation>Klein (320 Pixel lang)</translation>
    </message>
    <message>
        <source>Tag:</source>
        <translation>Tag:</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Tag your pictures with &quot;%1&quot;.</source>
        <translation>Ihre Bilder mit dem Tag „%1“ versehen.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Hochladen</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;%1pool/&quot;&gt;See what others are doing!&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;%1pool/&quot;&gt;Sehen Sie, was andere machen!&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Progress:</source>
        <translation>Fortschritt:</translation>
    </message>
    <message>
        <source>: Upload Errors</source>
        <translation>: Fehler beim Hochladen</translation>
    </message>
    <message>
        <source>No secret store is available to keep your Flickr authorization, so it is kept only until %1 quits.</source>
        <translation>Es ist kein Schlüsselspeicher verfügbar, der Ihre Flickr-Autorisierung aufbewahren könnte; sie gilt daher nur, bis %1 beendet wird.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>ToneCurveControl</name>
    <message>
        <source>Channel:</source>
        <translation>Kanal:</translation>
    </message>
    <message>
        <source>Channel the tone controls will affect</source>
        <translation>Kanal, auf den die Tonwertregler wirken</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Grau</translation>
    </message>
    <message>
        <source>RGB</source>
        <translation>RGB</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Displays the output brightness range; click to flip the orientation</source>
        <translation>Zeigt den Helligkeitsbereich der Ausgabe; zum Umkehren der Richtung klicken</translation>
    </message>
    <message>
        <source>Displays the input brightness range; click to flip the orientation</source>
        <translation>Zeigt den Helligkeitsbereich der Eingabe; zum Umkehren der Richtung klicken</translation>
    </message>
    <message>
        <source>The input value for the selected control point on the curve</source>
        <translation>Der Eingabewert des ausgewählten Kontrollpunkts der Kurve</translation>
    </message>
    <message>
        <source>The output value for the selected control point on the curve</source>
        <translation>Der Ausgabewert des ausgewählten Kontrollpunkts der Kurve</translation>
    </message>
    <message>
        <source>Input:</source>
        <translation>Eingabe:</translation>
    </message>
    <message>
        <source>Output:</source>
        <translation>Ausgabe:</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Deletes the currently selected control point on the curve</source>
        <translation>Löscht den ausgewählten Kontrollpunkt der Kurve</translation>
    </message>
    <message>
        <source>Click to select a point in the preview window that will become pure black</source>
        <translation>Klicken Sie, um im Vorschaufenster einen Punkt zu wählen, der reines Schwarz wird</translation>
    </message>
    <message>
        <source>Click to select a point in the preview window that will become neutral gray</source>
        <translation>Klicken Sie, um im Vorschaufenster einen Punkt zu wählen, der neutrales Grau wird</translation>
    </message>
    <message>
        <source>Click to select a point in the preview window that will become pure white</source>
        <translation>Klicken Sie, um im Vorschaufenster einen Punkt zu wählen, der reines Weiß wird</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Kontrast</translation>
    </message>
    <message>
        <source>Increases or decreases the contrast of the image at the expense of detail in highlights and shadows</source>
        <translation>Erhöht oder verringert den Bildkontrast auf Kosten der Details in Lichtern und Tiefen</translation>
    </message>
    <message>
        <source>Shadows</source>
        <translation>Tiefen</translation>
    </message>
    <message>
        <source>Brightens or darkens only the shadows</source>
        <translation>Hellt nur die Tiefen auf oder dunkelt sie ab</translation>
    </message>
    <message>
        <source>Midtones (Brightness)</source>
        <translation>Mitteltöne (Helligkeit)</translation>
    </message>
    <message>
        <source>Brightens or darkens strongest in the midtones</source>
        <translation>Hellt am stärksten in den Mitteltönen auf oder dunkelt dort ab</translation>
    </message>
    <message>
        <source>Highlights</source>
        <translation>Lichter</translation>
    </message>
    <message>
        <source>Brightens or darkens only the highlights</source>
        <translation>Hellt nur die Lichter auf oder dunkelt sie ab</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>Load previously saved tone settings from a file</source>
        <translation>Früher gespeicherte Tonwerteinstellungen aus einer Datei laden</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save the current tone settings to a file</source>
        <translation>Die aktuellen Tonwerteinstellungen in einer Datei speichern</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Resets all the tone controls to their default position</source>
        <translation>Setzt alle Tonwertregler auf ihre Grundstellung zurück</translation>
    </message>
    <message>
        <source>The file could not be written</source>
        <translation>Die Datei konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>The file could not be opened</source>
        <translation>Die Datei konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Error while parsing XML</source>
        <translation>Fehler beim Lesen des XML</translation>
    </message>
    <message>
        <source>Curve </source>
        <translation>Kurve </translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>curve.f1c</source>
        <translation>kurve.f1c</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
</context>
<context>
    <name>VelmoDialog</name>
    <message>
        <source>Save photos to disk</source>
        <translation>Fotos auf Festplatte speichern</translation>
    </message>
    <message>
        <source>Upload photos to Flickr</source>
        <translation>Fotos zu Flickr hochladen</translation>
    </message>
    <message>
        <source>Upload photos to Facebook</source>
        <translation>Fotos zu Facebook hochladen</translation>
    </message>
    <message>
        <source>Select a random photo effect</source>
        <translation>Einen zufälligen Fotoeffekt wählen</translation>
    </message>
    <message>
        <source>Create double exposure by loading another photo</source>
        <translation>Eine Doppelbelichtung mit einem weiteren Foto erstellen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Add photos</source>
        <translation>Fotos hinzufügen</translation>
    </message>
    <message>
        <source>Remove the selected photos</source>
        <translation>Die ausgewählten Fotos entfernen</translation>
    </message>
    <message>
        <source>Move to the previous photo</source>
        <translation>Zum vorigen Foto</translation>
    </message>
    <message>
        <source>Move to the next photo</source>
        <translation>Zum nächsten Foto</translation>
    </message>
    <message>
        <source>Help and preferences</source>
        <translation>Hilfe und Voreinstellungen</translation>
    </message>
    <message>
        <source>Select/deselect all photos</source>
        <translation>Alle Fotos auswählen/abwählen</translation>
    </message>
    <message>
        <source>See Rss feed</source>
        <translation>RSS-Feed ansehen</translation>
    </message>
    <message>
        <source>Maximize/Restore</source>
        <translation>Maximieren/Wiederherstellen</translation>
    </message>
    <message>
        <source>Click and drag to resize the camera</source>
        <translation>Klicken und ziehen, um die Größe der Kamera zu ändern</translation>
    </message>
    <message>
        <source>Press and drag to resize the camera</source>
        <translation>Drücken und ziehen, um die Größe der Kamera zu ändern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancels the filter and closes the preview window</source>
        <translation>Bricht den Filter ab und schließt das Vorschaufenster</translation>
    </message>
    <message>
        <source>Unable to open web browser to show messages.</source>
        <translation>Der Webbrowser kann nicht geöffnet werden, um die Nachrichten zu zeigen.</translation>
    </message>
    <message>
        <source>Only the first %1 of the %2 pictures chosen are laid over the photo.</source>
        <translation>Nur die ersten %1 der %2 gewählten Bilder werden über das Foto gelegt.</translation>
    </message>
    <message>
        <source>The pictures chosen are not laid over &apos;%1&apos;: another photo was shown while they were read.</source>
        <translation>Die gewählten Bilder werden nicht über „%1“ gelegt: Ein anderes Foto wurde gezeigt, während sie gelesen wurden.</translation>
    </message>
    <message>
        <source>Randomize effects for new images</source>
        <translation>Zufällige Effekte für neue Bilder</translation>
    </message>
    <message>
        <source>Double Exposure</source>
        <translation>Doppelbelichtung</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>%1 Website...</source>
        <translation>Website von %1 …</translation>
    </message>
    <message>
        <source>Facebook...</source>
        <translation>Facebook …</translation>
    </message>
    <message>
        <source>Flickr...</source>
        <translation>Flickr …</translation>
    </message>
    <message>
        <source>Twitter...</source>
        <translation>Twitter …</translation>
    </message>
    <message>
        <source>About %1...</source>
        <translation>Über %1 …</translation>
    </message>
    <message>
        <source>Unable to open &apos;%1&apos;.</source>
        <translation>„%1“ kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Some changes have not been saved and will be discarded.</source>
        <translation>Einige Änderungen wurden nicht gespeichert und gehen verloren.</translation>
    </message>
</context>
<context>
    <name>WindowMemory</name>
    <message>
        <source>The program needs %1 of memory to show its window, and its address-space limit allows it %2.</source>
        <translation>Das Programm braucht %1 Speicher, um sein Fenster zu zeigen, und seine Grenze für den Adressraum erlaubt ihm %2.</translation>
    </message>
    <message>
        <source>The program needs %1 of memory to show its window, and its data-size limit allows it %2.</source>
        <translation>Das Programm braucht %1 Speicher, um sein Fenster zu zeigen, und seine Grenze für die Datengröße erlaubt ihm %2.</translation>
    </message>
</context>
<context>
    <name>platform</name>
    <message>
        <source>The mail program could not be started (%1).</source>
        <translation>Das E-Mail-Programm konnte nicht gestartet werden (%1).</translation>
    </message>
</context>
</TS>
