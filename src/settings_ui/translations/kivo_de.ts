<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutContent</name>
    <message>
        <source>The Kivo Project</source>
        <translation>Das Kivo-Projekt</translation>
    </message>
    <message>
        <source>Kivo contributors</source>
        <translation>Kivo-Mitwirkende</translation>
    </message>
    <message>
        <source>Made for a tactile desktop.</source>
        <translation>Gemacht für einen spürbaren Desktop.</translation>
    </message>
</context>
<context>
    <name>AboutView</name>
    <message>
        <source>Kivo logo</source>
        <translation>Kivo-Logo</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Developed and maintained by</source>
        <translation>Entwickelt und gepflegt von</translation>
    </message>
    <message>
        <source>Developers</source>
        <translation>Entwickler</translation>
    </message>
    <message>
        <source>Website</source>
        <translation>Website</translation>
    </message>
</context>
<context>
    <name>AboutWindow</name>
    <message>
        <source>About Kivo</source>
        <translation>Über Kivo</translation>
    </message>
</context>
<context>
    <name>CallQuietChoice</name>
    <message>
        <source>Typing only</source>
        <translation>Nur Tippen</translation>
    </message>
    <message>
        <source>Key sounds pause; scrolling and clicks still sound</source>
        <translation>Tastentöne pausieren; Scrollen und Klicks sind weiter zu hören</translation>
    </message>
    <message>
        <source>Everything</source>
        <translation>Alles</translation>
    </message>
    <message>
        <source>Every sound and haptic pulse pauses</source>
        <translation>Alle Töne und haptischen Impulse pausieren</translation>
    </message>
</context>
<context>
    <name>FeedUpdater</name>
    <message>
        <source>The update address is not a secure (https) address.</source>
        <translation>Die Update-Adresse ist keine sichere (https-)Adresse.</translation>
    </message>
    <message>
        <source>The update server could not be reached (%1).</source>
        <translation>Der Update-Server war nicht erreichbar (%1).</translation>
    </message>
    <message>
        <source>Kivo cannot check for updates: its network module could not be loaded (%1). Reinstalling Kivo restores it.</source>
        <translation>Kivo kann nicht nach Updates suchen: sein Netzwerkmodul konnte nicht geladen werden (%1). Installiere Kivo neu, um es wiederherzustellen.</translation>
    </message>
    <message>
        <source>The update information could not be verified.</source>
        <translation>Die Update-Informationen konnten nicht geprüft werden.</translation>
    </message>
</context>
<context>
    <name>GeneralTab</name>
    <message>
        <source>Master</source>
        <translation>Hauptschalter</translation>
    </message>
    <message>
        <source>Interaction sounds</source>
        <translation>Interaktionsklänge</translation>
    </message>
    <message>
        <source>Haptic feedback</source>
        <translation>Haptisches Feedback</translation>
    </message>
    <message>
        <source>Sounds and haptics are fully independent — run either one on its own, both, or neither.</source>
        <translation>Klänge und Haptik sind völlig unabhängig – nutze eines davon allein, beide oder keines.</translation>
    </message>
    <message>
        <source>Haptics</source>
        <translation>Haptik</translation>
    </message>
    <message>
        <source>Haptic style</source>
        <translation>Haptikstil</translation>
    </message>
    <message>
        <source>Each interaction gets a matching feel: a crisp tap for clicks and scroll detents, and motion-coupled taps while swiping or dragging. Requires a touchpad with a haptic actuator.</source>
        <translation>Jede Interaktion fühlt sich passend an: ein knackiges Tippen bei Klicks und Scroll-Rasten, bewegungsgekoppeltes Tippen beim Wischen oder Ziehen. Erfordert ein Touchpad mit haptischem Aktor.</translation>
    </message>
    <message>
        <source>Haptic tick</source>
        <translation>Haptischer Tick</translation>
    </message>
    <message>
        <source>Tick sound</source>
        <translation>Tick-Klang</translation>
    </message>
    <message>
        <source>Tick volume</source>
        <translation>Tick-Lautstärke</translation>
    </message>
    <message>
        <source>Preview Tick</source>
        <translation>Tick anhören</translation>
    </message>
    <message>
        <source>A soft metallic tick played with each drag and swipe haptic pulse, so the vibration feels like it&apos;s making the sound. Layered under the existing drag/swipe audio — this slider affects only the tick, no other category.</source>
        <translation>Ein sanfter metallischer Tick zu jedem haptischen Impuls beim Ziehen und Wischen, sodass es sich anfühlt, als käme der Klang von der Vibration. Er liegt unter dem vorhandenen Zieh- und Wischklang – dieser Regler ändert nur den Tick, keine andere Kategorie.</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>Spatial sound</source>
        <translation>Räumlicher Klang</translation>
    </message>
    <message>
        <source>Places each sound between the speakers where it happens: keys by their place on the keyboard, clicks and drags where the pointer is, swipes moving in their direction. Best with headphones.</source>
        <translation>Setzt jeden Klang dorthin zwischen die Lautsprecher, wo er entsteht: Tasten nach ihrer Lage auf der Tastatur, Klicks und Ziehen dorthin, wo der Zeiger ist, Wischgesten in ihre Richtung wandernd. Am besten mit Kopfhörern.</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Nach Updates suchen …</translation>
    </message>
    <message>
        <source>Restore Default Settings…</source>
        <translation>Standardeinstellungen wiederherstellen …</translation>
    </message>
    <message>
        <source>Hover, notification, and generic button-press sounds aren&apos;t included — Kivo hears the input devices, not what happens on screen, so it can&apos;t detect those. Scroll, typing, mouse, and drag work across all apps.</source>
        <translation>Klänge für Hovern, Benachrichtigungen und allgemeine Tastendrücke gibt es nicht – Kivo hört auf die Eingabegeräte, nicht auf das, was auf dem Bildschirm geschieht, und kann diese daher nicht erkennen. Scrollen, Tippen, Maus und Ziehen funktionieren in allen Apps.</translation>
    </message>
    <message>
        <source>Kivo v%1</source>
        <translation>Kivo v%1</translation>
    </message>
    <message>
        <source>Restore all settings to their defaults?</source>
        <translation>Alle Einstellungen zurücksetzen?</translation>
    </message>
    <message>
        <source>Every switch, volume and sound goes back to how Kivo came. Your sound pack, spatial sound and the rules for applications stay as they are.</source>
        <translation>Alle Schalter, Lautstärken und Klänge kehren zu Kivos Grundeinstellung zurück. Dein Klangpaket, der räumliche Klang und die Regeln für Anwendungen bleiben, wie sie sind.</translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation>Standardwerte wiederherstellen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>GestureTab</name>
    <message>
        <source>Touchpad gesture sounds</source>
        <translation>Klänge für Touchpad-Gesten</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Klangschema</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>← Left</source>
        <translation>← Links</translation>
    </message>
    <message>
        <source>Right →</source>
        <translation>Rechts →</translation>
    </message>
    <message>
        <source>↑ Up</source>
        <translation>↑ Oben</translation>
    </message>
    <message>
        <source>↓ Down</source>
        <translation>↓ Unten</translation>
    </message>
    <message>
        <source>Gesture haptics</source>
        <translation>Gesten-Haptik</translation>
    </message>
    <message>
        <source>Fires on three-finger swipe-between-pages gestures. Kivo reads the touchpad directly, so it also sees the three-finger swipes your desktop uses, such as switching workspaces or opening the overview.</source>
        <translation>Spielt bei Dreifinger-Wischgesten zum Blättern zwischen Seiten. Kivo liest das Touchpad direkt und erkennt daher auch die Dreifinger-Wischgesten, die dein Desktop verwendet, etwa zum Wechseln der Arbeitsfläche oder zum Öffnen der Übersicht.</translation>
    </message>
</context>
<context>
    <name>GestureThemeChoice</name>
    <message>
        <source>Soft Swipe</source>
        <translation>Weiches Wischen</translation>
    </message>
    <message>
        <source>Gentle low swoosh</source>
        <translation>Sanftes, tiefes Rauschen</translation>
    </message>
    <message>
        <source>Smooth Air Swipe</source>
        <translation>Luftiges Wischen</translation>
    </message>
    <message>
        <source>Airy, breathy sweep</source>
        <translation>Luftiger, hauchiger Schwung</translation>
    </message>
    <message>
        <source>Modern UI</source>
        <translation>Moderne UI</translation>
    </message>
    <message>
        <source>Clean modern sweep</source>
        <translation>Sauberer, moderner Schwung</translation>
    </message>
    <message>
        <source>Glass Swipe</source>
        <translation>Gläsernes Wischen</translation>
    </message>
    <message>
        <source>Bright glassy shimmer</source>
        <translation>Heller, gläserner Schimmer</translation>
    </message>
    <message>
        <source>Minimal</source>
        <translation>Minimal</translation>
    </message>
    <message>
        <source>Short, barely-there</source>
        <translation>Kurz, kaum wahrnehmbar</translation>
    </message>
    <message>
        <source>Futuristic</source>
        <translation>Futuristisch</translation>
    </message>
    <message>
        <source>Sci-fi tonal sweep</source>
        <translation>Tonaler Sci-Fi-Schwung</translation>
    </message>
    <message>
        <source>Refined</source>
        <translation>Verfeinert</translation>
    </message>
    <message>
        <source>Polished, understated sweep</source>
        <translation>Poliert, zurückhaltender Schwung</translation>
    </message>
    <message>
        <source>Premium</source>
        <translation>Premium</translation>
    </message>
    <message>
        <source>Rich, layered swoosh</source>
        <translation>Reiches, geschichtetes Rauschen</translation>
    </message>
</context>
<context>
    <name>HapticStyleChoice</name>
    <message>
        <source>Generic</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Alignment</source>
        <translation>Ausrichtung</translation>
    </message>
    <message>
        <source>Level Change</source>
        <translation>Stufenwechsel</translation>
    </message>
</context>
<context>
    <name>KeyReleaseChoice</name>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>A sound pack&apos;s release sounds where it has them; none for the built-in profiles</source>
        <translation>Die Loslass-Klänge eines Klangpakets, wo es welche hat; keine für die eingebauten Profile</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Ein</translation>
    </message>
    <message>
        <source>Every key sounds as it comes back up</source>
        <translation>Jede Taste klingt auch, wenn sie zurückkommt</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Only key presses sound</source>
        <translation>Nur das Drücken klingt</translation>
    </message>
</context>
<context>
    <name>MouseTab</name>
    <message>
        <source>Mouse clicks</source>
        <translation>Mausklicks</translation>
    </message>
    <message>
        <source>Mouse sounds</source>
        <translation>Mausklänge</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Klangschema</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Click</source>
        <translation>Klick</translation>
    </message>
    <message>
        <source>Double</source>
        <translation>Doppelklick</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechtsklick</translation>
    </message>
    <message>
        <source>Mouse haptics</source>
        <translation>Maus-Haptik</translation>
    </message>
    <message>
        <source>Drag</source>
        <translation>Ziehen</translation>
    </message>
    <message>
        <source>Drag sounds</source>
        <translation>Ziehklänge</translation>
    </message>
    <message>
        <source>Drag start</source>
        <translation>Ziehbeginn</translation>
    </message>
    <message>
        <source>Drop</source>
        <translation>Ablegen</translation>
    </message>
    <message>
        <source>Drag haptics</source>
        <translation>Zieh-Haptik</translation>
    </message>
    <message>
        <source>Dragging plays a smooth continuous ambience (no repeated ticks) that fades out with a soft drop on release.</source>
        <translation>Beim Ziehen spielt ein sanfter, durchgehender Klangteppich (keine wiederholten Ticks), der beim Loslassen mit einem weichen Ablegen ausklingt.</translation>
    </message>
</context>
<context>
    <name>MouseThemeChoice</name>
    <message>
        <source>Standard Mouse Click</source>
        <translation>Standard-Mausklick</translation>
    </message>
    <message>
        <source>Neutral, balanced click</source>
        <translation>Neutraler, ausgewogener Klick</translation>
    </message>
    <message>
        <source>Soft Click</source>
        <translation>Weicher Klick</translation>
    </message>
    <message>
        <source>Gentle, rounded click</source>
        <translation>Sanfter, runder Klick</translation>
    </message>
    <message>
        <source>Mechanical Click</source>
        <translation>Mechanischer Klick</translation>
    </message>
    <message>
        <source>Tactile mechanical click</source>
        <translation>Spürbarer mechanischer Klick</translation>
    </message>
    <message>
        <source>Premium Click</source>
        <translation>Premium-Klick</translation>
    </message>
    <message>
        <source>Full, refined click</source>
        <translation>Voller, edler Klick</translation>
    </message>
    <message>
        <source>Silent Click</source>
        <translation>Leiser Klick</translation>
    </message>
    <message>
        <source>Barely-there tick</source>
        <translation>Kaum hörbares Ticken</translation>
    </message>
    <message>
        <source>Crisp Click</source>
        <translation>Knackiger Klick</translation>
    </message>
    <message>
        <source>Bright, sharp click</source>
        <translation>Heller, scharfer Klick</translation>
    </message>
    <message>
        <source>Minimal Click</source>
        <translation>Minimaler Klick</translation>
    </message>
    <message>
        <source>Subtle minimal click</source>
        <translation>Dezenter, minimaler Klick</translation>
    </message>
    <message>
        <source>Modern UI Click</source>
        <translation>Moderner UI-Klick</translation>
    </message>
    <message>
        <source>Clean UI click</source>
        <translation>Sauberer UI-Klick</translation>
    </message>
</context>
<context>
    <name>NoHapticTouchpadCaption</name>
    <message>
        <source>No touchpad with a haptic actuator was found on this computer, so there is nothing to feel. The switch takes effect once one is connected.</source>
        <translation>Auf diesem Computer wurde kein Touchpad mit haptischem Aktor gefunden, daher ist nichts zu spüren. Der Schalter wirkt, sobald eines angeschlossen ist.</translation>
    </message>
</context>
<context>
    <name>Onboarding</name>
    <message>
        <source>Welcome to Kivo</source>
        <translation>Willkommen bei Kivo</translation>
    </message>
    <message>
        <source>Enable Mouse and Touchpad Access</source>
        <translation>Zugriff auf Maus und Touchpad aktivieren</translation>
    </message>
    <message>
        <source>Kivo adds a click sound and a touchpad haptic to your scrolling. To detect scrolling across all apps, Linux needs an administrator to let you read your mice and touchpads.

Kivo only reads the timing and distance of scroll events — never their content — and sends nothing off your computer except update checks.

Click below and approve with an administrator&apos;s password; a page then explains the access. You may need to quit and reopen Kivo after granting it.

Typing sounds also need the separate keyboard access — you can enable that anytime from the Typing tab in Settings.</source>
        <translation>Kivo ergänzt dein Scrollen um einen Klick-Klang und eine Haptik auf dem Touchpad. Um das Scrollen in allen Anwendungen zu erkennen, muss unter Linux ein Administrator dir das Lesen deiner Mäuse und Touchpads erlauben.

Kivo liest nur den Zeitpunkt und die Strecke von Scroll-Ereignissen – nie ihren Inhalt – und sendet außer Update-Prüfungen nichts von deinem Computer.

Klicke unten und bestätige mit dem Passwort eines Administrators; eine Seite erklärt danach den Zugriff. Eventuell musst du Kivo nach dem Erlauben beenden und neu öffnen.

Tippklänge brauchen zusätzlich den getrennten Tastaturzugriff – den kannst du jederzeit im Tab „Tippen“ der Einstellungen aktivieren.</translation>
    </message>
    <message>
        <source>Grant Access…</source>
        <translation>Zugriff erlauben …</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Waiting for an administrator to approve the access…</source>
        <translation>Warte auf die Zustimmung eines Administrators …</translation>
    </message>
    <message>
        <source>Access granted. Kivo starts listening in a moment.</source>
        <translation>Zugriff erlaubt. Kivo reagiert gleich auf deine Eingaben.</translation>
    </message>
    <message>
        <source>The password dialog was closed before an administrator approved. Choose Grant Access… to ask again.</source>
        <translation>Der Passwortdialog wurde geschlossen, bevor ein Administrator zugestimmt hat. Wähle „Zugriff erlauben …“, um erneut zu fragen.</translation>
    </message>
    <message>
        <source>You are not allowed to grant this access: polkit refused it. Ask an administrator to grant it to you (the help page says how).</source>
        <translation>Du darfst diesen Zugriff nicht erlauben: polkit hat ihn abgelehnt. Bitte einen Administrator, ihn dir zu erlauben (die Hilfeseite erklärt, wie).</translation>
    </message>
    <message>
        <source>No authentication agent could ask for the password: this session runs none. Start your desktop’s polkit agent, or install one (for example lxpolkit), then choose Grant Access… again.</source>
        <translation>Kein Authentifizierungsagent konnte nach dem Passwort fragen: In dieser Sitzung läuft keiner. Starte den polkit-Agenten deiner Arbeitsumgebung oder installiere einen (zum Beispiel lxpolkit) und wähle dann erneut „Zugriff erlauben …“.</translation>
    </message>
    <message>
        <source>Kivo could not reach polkit, the system service that asks for an administrator’s approval. Make sure polkit is installed and running (the package polkitd), then try again.</source>
        <translation>Kivo hat polkit nicht erreicht, den Systemdienst, der die Zustimmung eines Administrators einholt. Sorge dafür, dass polkit installiert ist und läuft (das Paket polkitd), und versuche es dann erneut.</translation>
    </message>
    <message>
        <source>The access could not be granted: %1 Try again; the system log has the details.</source>
        <translation>Der Zugriff konnte nicht erlaubt werden: %1 Versuche es erneut; das Systemprotokoll enthält die Einzelheiten.</translation>
    </message>
    <message>
        <source>The help page could not be opened (no program to show it was found). It is at %1.</source>
        <translation>Die Hilfeseite konnte nicht geöffnet werden (kein Programm zum Anzeigen gefunden). Sie liegt unter %1.</translation>
    </message>
</context>
<context>
    <name>OutputNotice</name>
    <message>
        <source>Kivo plays on a Bluetooth device</source>
        <translation>Kivo spielt auf einem Bluetooth-Gerät</translation>
    </message>
    <message>
        <source>“%1” adds a delay of its own to every sound, often 100 to 200 ms, and no setting can remove it. Wired headphones or speakers sound at once.</source>
        <extracomment>%1 is the name of the Bluetooth device, as the sound settings show it.</extracomment>
        <translation>„%1“ verzögert jeden Klang um eine eigene Zeit, oft 100 bis 200 ms, und keine Einstellung kann das beheben. Kabelgebundene Kopfhörer oder Lautsprecher klingen sofort.</translation>
    </message>
</context>
<context>
    <name>OutputOnlyChoice</name>
    <message>
        <source>On any output</source>
        <translation>Auf jeder Ausgabe</translation>
    </message>
    <message>
        <source>Sounds play on whatever the output device is</source>
        <translation>Klänge spielen auf jedem Ausgabegerät</translation>
    </message>
    <message>
        <source>Only play on headphones</source>
        <translation>Nur auf Kopfhörern spielen</translation>
    </message>
    <message>
        <source>Quiet unless the output is headphones or a headset</source>
        <translation>Still, außer die Ausgabe ist ein Kopfhörer oder Headset</translation>
    </message>
    <message>
        <source>Only play on speakers</source>
        <translation>Nur auf Lautsprechern spielen</translation>
    </message>
    <message>
        <source>Quiet unless the output is a loudspeaker</source>
        <translation>Still, außer die Ausgabe ist ein Lautsprecher</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>You’re up to date</source>
        <translation>Kivo ist auf dem neuesten Stand</translation>
    </message>
    <message>
        <source>Kivo %1 is the newest version available.</source>
        <translation>Kivo %1 ist die neueste verfügbare Version.</translation>
    </message>
    <message>
        <source>Kivo could not check for updates</source>
        <translation>Kivo konnte nicht nach Updates suchen</translation>
    </message>
    <message>
        <source>Try again later.</source>
        <translation>Versuche es später erneut.</translation>
    </message>
    <message>
        <source>Software Update</source>
        <translation>Softwareaktualisierung</translation>
    </message>
    <message>
        <source>Updates come from your package manager</source>
        <translation>Updates kommen über deine Paketverwaltung</translation>
    </message>
    <message>
        <source>This Kivo was installed as a package, so your system’s software updates bring its new versions (for example “sudo apt update &amp;&amp; sudo apt upgrade”).</source>
        <translation>Dieses Kivo wurde als Paket installiert; neue Versionen bringen die Software-Aktualisierungen deines Systems (zum Beispiel „sudo apt update &amp;&amp; sudo apt upgrade“).</translation>
    </message>
    <message>
        <source>This build of Kivo does not check for updates</source>
        <translation>Dieser Build von Kivo sucht nicht nach Updates</translation>
    </message>
    <message>
        <source>It was built from source without an update feed. To update it, build it again from newer sources.</source>
        <translation>Er wurde ohne Update-Feed aus den Quellen gebaut. Baue ihn zum Aktualisieren aus neueren Quellen erneut.</translation>
    </message>
</context>
<context>
    <name>QmlWindow</name>
    <message>
        <source>Its layout could not be loaded. Installing Kivo&apos;s package again should repair it; Kivo keeps running meanwhile.</source>
        <translation>Seine Oberfläche konnte nicht geladen werden. Wenn du das Paket von Kivo neu installierst, sollte das behoben sein; Kivo läuft so lange weiter.</translation>
    </message>
    <message>
        <source>The Qt Quick module “%1” is not installed. Installing Kivo&apos;s package again brings it back; Kivo keeps running meanwhile.</source>
        <translation>Das Qt-Quick-Modul „%1“ ist nicht installiert. Wenn du das Paket von Kivo neu installierst, kommt es zurück; Kivo läuft so lange weiter.</translation>
    </message>
    <message>
        <source>%1 cannot be shown: a part of Qt that Kivo needs is missing.</source>
        <translation>„%1“ kann nicht angezeigt werden: Ein Teil von Qt, den Kivo braucht, fehlt.</translation>
    </message>
</context>
<context>
    <name>QuietReason</name>
    <message>
        <source>Quiet — screen locked</source>
        <translation>Still — Bildschirm gesperrt</translation>
    </message>
    <message>
        <source>Quiet — another session is active</source>
        <translation>Still — eine andere Sitzung ist aktiv</translation>
    </message>
    <message>
        <source>Quiet — in a call</source>
        <translation>Still — Anruf läuft</translation>
    </message>
    <message>
        <source>Quiet — game running</source>
        <translation>Still — Spiel läuft</translation>
    </message>
    <message>
        <source>Quiet — password field</source>
        <translation>Still — Passwortfeld</translation>
    </message>
    <message>
        <source>Quiet — password prompt</source>
        <translation>Still — Passwortabfrage</translation>
    </message>
    <message>
        <source>Quiet in %1</source>
        <extracomment>%1 is the name of the application in front, as its menu entry shows it.</extracomment>
        <translation>Still in %1</translation>
    </message>
    <message>
        <source>Quiet — full screen</source>
        <translation>Still — Vollbild</translation>
    </message>
    <message>
        <source>Quiet — not on headphones</source>
        <translation>Still — nicht über Kopfhörer</translation>
    </message>
    <message>
        <source>Quiet — not on speakers</source>
        <translation>Still — nicht über Lautsprecher</translation>
    </message>
</context>
<context>
    <name>QuietTab</name>
    <message>
        <source>Now</source>
        <translation>Jetzt</translation>
    </message>
    <message>
        <source>Kivo is not quiet: every sound plays as set.</source>
        <translation>Kivo ist nicht still: Alle Töne spielen wie eingestellt.</translation>
    </message>
    <message>
        <source>Lock screen</source>
        <translation>Sperrbildschirm</translation>
    </message>
    <message>
        <source>Kivo is always quiet while the screen is locked or another user&apos;s session is in front: no sound and no haptic pulse, so the rhythm of a password is never heard.</source>
        <translation>Kivo ist immer still, solange der Bildschirm gesperrt ist oder die Sitzung eines anderen Benutzers im Vordergrund ist: kein Ton und kein haptischer Impuls, damit der Rhythmus eines Passworts nie zu hören ist.</translation>
    </message>
    <message>
        <source>Calls</source>
        <translation>Anrufe</translation>
    </message>
    <message>
        <source>Quiet during calls</source>
        <translation>Still während Anrufen</translation>
    </message>
    <message>
        <source>Silence</source>
        <translation>Stummschalten</translation>
    </message>
    <message>
        <source>A call is any application recording from a microphone or another input device. Recordings of what the computer plays do not count.</source>
        <translation>Als Anruf zählt jede Anwendung, die von einem Mikrofon oder einem anderen Eingabegerät aufnimmt. Aufnahmen dessen, was der Computer abspielt, zählen nicht.</translation>
    </message>
    <message>
        <source>Games</source>
        <translation>Spiele</translation>
    </message>
    <message>
        <source>Quiet while a game runs</source>
        <translation>Still, solange ein Spiel läuft</translation>
    </message>
    <message>
        <source>Games that ask GameMode for its game mode (started with gamemoderun, or set up to use it) make Kivo quiet, sounds and pulses, until the last of them ends. Needs GameMode installed.</source>
        <translation>Spiele, die GameMode um den Spielmodus bitten (mit gamemoderun gestartet oder dafür eingerichtet), machen Kivo still – Töne und Impulse –, bis das letzte von ihnen endet. Dafür muss GameMode installiert sein.</translation>
    </message>
    <message>
        <source>Output device</source>
        <translation>Ausgabegerät</translation>
    </message>
    <message>
        <source>Play on</source>
        <translation>Spielen auf</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Klang</translation>
    </message>
    <message>
        <source>Password fields</source>
        <translation>Passwortfelder</translation>
    </message>
    <message>
        <source>Quiet in password fields</source>
        <translation>Still in Passwortfeldern</translation>
    </message>
    <message>
        <source>Typing sounds and pulses pause while you type into a password field, and while a password prompt (a polkit agent, pinentry, a screen locker) has the focus.</source>
        <translation>Tipptöne und Impulse pausieren, während du in ein Passwortfeld tippst und während eine Passwortabfrage (ein Polkit-Agent, Pinentry, eine Bildschirmsperre) den Fokus hat.</translation>
    </message>
    <message>
        <source>GTK applications always tell which field has the focus. Firefox, Chromium-based browsers and Qt applications tell only while accessibility is on for the whole desktop.</source>
        <translation>GTK-Anwendungen sagen immer, welches Feld den Fokus hat. Firefox, Chromium-basierte Browser und Qt-Anwendungen sagen es nur, während die Barrierefreiheit für den ganzen Desktop eingeschaltet ist.</translation>
    </message>
    <message>
        <source>Accessibility is on: applications started since tell which field has the focus.</source>
        <translation>Die Barrierefreiheit ist eingeschaltet: Anwendungen, die seitdem gestartet wurden, sagen, welches Feld den Fokus hat.</translation>
    </message>
    <message>
        <source>Turn On Accessibility…</source>
        <translation>Barrierefreiheit einschalten …</translation>
    </message>
    <message>
        <source>Applications</source>
        <translation>Anwendungen</translation>
    </message>
    <message>
        <source>Unavailable on this desktop: it does not tell other programs which window has the focus, so the rules below, full screen and the password prompts do nothing here. They work on X11 and on Wayland desktops built on wlroots (such as sway), and are kept for them.</source>
        <translation>Auf diesem Desktop nicht verfügbar: Er sagt anderen Programmen nicht, welches Fenster den Fokus hat, daher wirken die Regeln unten, der Vollbildmodus und die Passwortabfragen hier nicht. Sie wirken unter X11 und auf Wayland-Desktops, die auf wlroots aufbauen (wie sway), und bleiben für diese erhalten.</translation>
    </message>
    <message>
        <source>Quiet while a full-screen window has the focus</source>
        <translation>Still, während ein Vollbildfenster den Fokus hat</translation>
    </message>
    <message>
        <source>While one of these applications has the focus, Kivo keeps quiet what its rule says, sounds and pulses alike.</source>
        <translation>Während eine dieser Anwendungen den Fokus hat, schweigt Kivo, wie es ihre Regel sagt – Töne und Impulse gleichermaßen.</translation>
    </message>
    <message>
        <source>No applications yet.</source>
        <translation>Noch keine Anwendungen.</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation>%1 entfernen</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>Anwendung</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Add the chosen application</source>
        <translation>Die gewählte Anwendung hinzufügen</translation>
    </message>
    <message>
        <source>Add “%1”</source>
        <translation>„%1“ hinzufügen</translation>
    </message>
    <message>
        <source>Turn on accessibility for the whole desktop?</source>
        <translation>Die Barrierefreiheit für den ganzen Desktop einschalten?</translation>
    </message>
    <message>
        <source>Every application started from now on tells the accessibility bus about its windows and fields, as it does for a screen reader. This takes a little memory in each application, and it stays on after Kivo quits.</source>
        <translation>Jede Anwendung, die ab jetzt startet, beschreibt dem Barrierefreiheits-Bus ihre Fenster und Felder, wie sie es für einen Bildschirmleser tut. Das kostet jede Anwendung etwas Speicher und bleibt eingeschaltet, auch wenn Kivo beendet wird.</translation>
    </message>
    <message>
        <source>Turn On</source>
        <translation>Einschalten</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Choose an application…</source>
        <translation>Wähle eine Anwendung…</translation>
    </message>
    <message>
        <source>On KDE&apos;s Wayland session, KWin tells which window has the focus only to a KWin script. Kivo can install its own small script for you: it tells Kivo the application and whether its window is full screen, nothing else, and then these rules work here.</source>
        <translation>In KDEs Wayland-Sitzung verrät KWin nur einem KWin-Skript, welches Fenster den Fokus hat. Kivo kann dir sein eigenes kleines Skript installieren: Es teilt Kivo die Anwendung mit und ob ihr Fenster im Vollbild ist, sonst nichts – dann wirken diese Regeln auch hier.</translation>
    </message>
    <message>
        <source>Let KWin Tell Kivo Which Window Has Focus…</source>
        <translation>KWin mitteilen lassen, welches Fenster den Fokus hat …</translation>
    </message>
    <message>
        <source>KWin now tells Kivo which window has the focus, in this session and the next ones. The rules apply from the next window you switch to.</source>
        <translation>KWin teilt Kivo jetzt mit, welches Fenster den Fokus hat – in dieser Sitzung und in den nächsten. Die Regeln gelten ab dem nächsten Fenster, zu dem du wechselst.</translation>
    </message>
    <message>
        <source>KWin now tells Kivo which window has the focus in this session, but the script does not start by itself in the next one (%1).</source>
        <translation>KWin teilt Kivo in dieser Sitzung mit, welches Fenster den Fokus hat, aber in der nächsten startet das Skript nicht von selbst (%1).</translation>
    </message>
    <message>
        <source>Nothing was installed: Kivo&apos;s copy of the KWin script is missing (%1).</source>
        <translation>Nichts wurde installiert: Kivos Kopie des KWin-Skripts fehlt (%1).</translation>
    </message>
    <message>
        <source>Nothing was installed: the KWin script could not be copied (%1).</source>
        <translation>Nichts wurde installiert: Das KWin-Skript konnte nicht kopiert werden (%1).</translation>
    </message>
    <message>
        <source>The KWin script is installed, but the running KWin did not start it (%1).</source>
        <translation>Das KWin-Skript ist installiert, aber das laufende KWin hat es nicht gestartet (%1).</translation>
    </message>
    <message>
        <source>Install Kivo&apos;s KWin script?</source>
        <translation>Kivos KWin-Skript installieren?</translation>
    </message>
    <message>
        <source>Kivo copies its script “kivo-focus” into %1, turns it on for your next sessions in KWin&apos;s settings (kwinrc) and starts it now. You can turn it off under System Settings → Window Management → KWin Scripts.</source>
        <translation>Kivo kopiert sein Skript „kivo-focus“ nach %1, schaltet es in den Einstellungen von KWin (kwinrc) für deine nächsten Sitzungen ein und startet es gleich. Ausschalten kannst du es unter Systemeinstellungen → Fensterverwaltung → KWin-Skripte.</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Installieren</translation>
    </message>
</context>
<context>
    <name>SaveProblemNotice</name>
    <message>
        <source>Your settings could not be saved</source>
        <translation>Deine Einstellungen konnten nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Your changes work until Kivo quits, but they are lost then. Kivo tries again with your next change.</source>
        <translation>Deine Änderungen gelten, bis Kivo beendet wird, gehen dann aber verloren. Kivo versucht es bei deiner nächsten Änderung erneut.</translation>
    </message>
</context>
<context>
    <name>ScrollTab</name>
    <message>
        <source>Scroll sounds</source>
        <translation>Scroll-Klänge</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>Klang</translation>
    </message>
    <message>
        <source>Preview Voice</source>
        <translation>Klang anhören</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Scroll haptics</source>
        <translation>Scroll-Haptik</translation>
    </message>
</context>
<context>
    <name>SettingsBinding</name>
    <message>
        <source>Import Sound Pack</source>
        <translation>Klangpaket importieren</translation>
    </message>
    <message>
        <source>Sound packs (*.zip config.json profile.yaml *.wav)</source>
        <translation>Klangpakete (*.zip config.json profile.yaml *.wav)</translation>
    </message>
    <message>
        <source>there is no folder for the packs</source>
        <translation>es gibt keinen Ordner für die Pakete</translation>
    </message>
    <message>
        <source>another import is still running</source>
        <translation>ein anderer Import läuft noch</translation>
    </message>
    <message>
        <source>no file dialog could be opened</source>
        <translation>es konnte kein Dateidialog geöffnet werden</translation>
    </message>
    <message>
        <source>Follow the system default</source>
        <translation>Der Systemvorgabe folgen</translation>
    </message>
    <message>
        <source>%1 (not connected)</source>
        <extracomment>%1 is the stable name of the chosen output device, which the sound server does not list now (it was unplugged or switched off).</extracomment>
        <translation>%1 (nicht verbunden)</translation>
    </message>
    <message>
        <source>No sound: the sound server does not answer. Kivo keeps trying and plays again once it is back.</source>
        <translation>Kein Ton: Der Soundserver antwortet nicht. Kivo versucht es weiter und spielt wieder, sobald er zurück ist.</translation>
    </message>
    <message>
        <source>The sound server lists no output devices now: Kivo plays on the system default.</source>
        <translation>Der Soundserver nennt gerade keine Ausgabegeräte: Kivo spielt auf der Systemvorgabe.</translation>
    </message>
    <message>
        <source>Not connected: Kivo plays on the system default until it is back, and then on it again.</source>
        <translation>Nicht verbunden: Kivo spielt auf der Systemvorgabe, bis das Gerät zurück ist, und dann wieder darauf.</translation>
    </message>
    <message>
        <source>A Bluetooth device adds a delay of its own to every sound, often 100 to 200 ms, that no setting can remove.</source>
        <translation>Ein Bluetooth-Gerät verzögert jeden Klang um eine eigene Zeit, oft 100 bis 200 ms, die keine Einstellung beheben kann.</translation>
    </message>
    <message>
        <source>Everything</source>
        <translation>Alles</translation>
    </message>
    <message>
        <source>Typing</source>
        <translation>Tippen</translation>
    </message>
    <message>
        <source>Scrolling</source>
        <translation>Scrollen</translation>
    </message>
    <message>
        <source>Mouse and drag</source>
        <translation>Maus und Ziehen</translation>
    </message>
    <message>
        <source>Gestures</source>
        <translation>Gesten</translation>
    </message>
</context>
<context>
    <name>SettingsUiWindows</name>
    <message>
        <source>Kivo Settings</source>
        <translation>Kivo-Einstellungen</translation>
    </message>
    <message>
        <source>About Kivo</source>
        <translation>Über Kivo</translation>
    </message>
</context>
<context>
    <name>SettingsView</name>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Scroll</source>
        <translation>Scrollen</translation>
    </message>
    <message>
        <source>Typing</source>
        <translation>Tippen</translation>
    </message>
    <message>
        <source>Mouse &amp; Drag</source>
        <translation>Maus &amp; Ziehen</translation>
    </message>
    <message>
        <source>Gestures</source>
        <translation>Gesten</translation>
    </message>
    <message>
        <source>Quiet</source>
        <translation>Stille</translation>
    </message>
</context>
<context>
    <name>SettingsWindow</name>
    <message>
        <source>Kivo Settings</source>
        <translation>Kivo-Einstellungen</translation>
    </message>
</context>
<context>
    <name>StatusMenu</name>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>Klang</translation>
    </message>
    <message>
        <source>Mouse and touchpad access not granted</source>
        <translation>Zugriff auf Maus und Touchpad nicht erteilt</translation>
    </message>
    <message>
        <source>No sound — the sound server does not answer</source>
        <translation>Kein Ton — der Soundserver antwortet nicht</translation>
    </message>
    <message>
        <source>Interaction Sounds</source>
        <translation>Interaktionsklänge</translation>
    </message>
    <message>
        <source>Haptic Feedback</source>
        <translation>Haptisches Feedback</translation>
    </message>
    <message>
        <source>Scroll Haptics</source>
        <translation>Scroll-Haptik</translation>
    </message>
    <message>
        <source>Play Test Click</source>
        <translation>Testklick abspielen</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Einstellungen …</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Nach Updates suchen …</translation>
    </message>
    <message>
        <source>Launch at Login</source>
        <translation>Bei Anmeldung starten</translation>
    </message>
    <message>
        <source>About Kivo</source>
        <translation>Über Kivo</translation>
    </message>
    <message>
        <source>Quit Kivo</source>
        <translation>Kivo beenden</translation>
    </message>
    <message>
        <source>%1%</source>
        <extracomment>%1 is a volume step from 0 to 100.</extracomment>
        <translation>%1&#xa0;%</translation>
    </message>
</context>
<context>
    <name>TickSoundChoice</name>
    <message>
        <source>Metallic Tick</source>
        <translation>Metallischer Tick</translation>
    </message>
    <message>
        <source>Bright struck metal</source>
        <translation>Hell angeschlagenes Metall</translation>
    </message>
    <message>
        <source>Soft Tick</source>
        <translation>Weicher Tick</translation>
    </message>
    <message>
        <source>Rounded, understated</source>
        <translation>Rund und zurückhaltend</translation>
    </message>
    <message>
        <source>Crisp Tick</source>
        <translation>Knackiger Tick</translation>
    </message>
    <message>
        <source>Fast, dry and precise</source>
        <translation>Schnell, trocken und präzise</translation>
    </message>
    <message>
        <source>Tactile Tick</source>
        <translation>Taktiler Tick</translation>
    </message>
    <message>
        <source>Darker, with a physical detent body</source>
        <translation>Dunkler, mit spürbarem Rastenkörper</translation>
    </message>
    <message>
        <source>Premium Tick</source>
        <translation>Premium-Tick</translation>
    </message>
    <message>
        <source>Richer, refined, fuller tail</source>
        <translation>Reicher und edler, mit vollerem Ausklang</translation>
    </message>
    <message>
        <source>Soft Bass Tick</source>
        <translation>Weicher Bass-Tick</translation>
    </message>
    <message>
        <source>Soft and low, with a gentle bass body</source>
        <translation>Weich und tief, mit sanftem Bassfundament</translation>
    </message>
    <message>
        <source>Warm Tick</source>
        <translation>Warmer Tick</translation>
    </message>
    <message>
        <source>Warm and rounded — barely a click at all</source>
        <translation>Warm und rund – kaum noch ein Klick</translation>
    </message>
    <message>
        <source>Deep Tactile</source>
        <translation>Tief taktil</translation>
    </message>
    <message>
        <source>Deepest and weightiest; a felt thud, not a tick</source>
        <translation>Am tiefsten und schwersten; ein gefühlter Plumps, kein Tick</translation>
    </message>
    <message>
        <source>Premium Bass</source>
        <translation>Premium-Bass</translation>
    </message>
    <message>
        <source>Low body with a refined metallic shimmer on top</source>
        <translation>Tiefer Körper mit feinem metallischem Schimmer darüber</translation>
    </message>
    <message>
        <source>Soft Mechanical</source>
        <translation>Weich mechanisch</translation>
    </message>
    <message>
        <source>Warm mechanism — crisp, but never harsh</source>
        <translation>Warme Mechanik – knackig, aber nie hart</translation>
    </message>
</context>
<context>
    <name>TrayMissingNotice</name>
    <message>
        <source>This desktop shows no tray</source>
        <translation>Diese Arbeitsumgebung zeigt keinen Infobereich</translation>
    </message>
    <message>
        <source>Kivo keeps running without its tray icon. On GNOME, install and turn on the AppIndicator and KStatusNotifierItem Support extension; on other desktops, add a system tray or status notifier applet to the panel: the icon shows there as soon as it is up. Until then, start Kivo again to open this window; Quit Kivo here or &quot;kivo ctl quit&quot; ends it.</source>
        <translation>Kivo läuft ohne sein Symbol im Infobereich weiter. Unter GNOME installiere und aktiviere die Erweiterung „AppIndicator and KStatusNotifierItem Support“; in anderen Arbeitsumgebungen füge der Leiste ein Applet für den Infobereich (Systemabschnitt, Statusbenachrichtigungen) hinzu – das Symbol erscheint dort, sobald der Infobereich da ist. Bis dahin öffnet ein erneuter Start von Kivo dieses Fenster; „Kivo beenden“ hier oder „kivo ctl quit“ beendet Kivo.</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>Quit Kivo</source>
        <translation>Kivo beenden</translation>
    </message>
</context>
<context>
    <name>TypingProfileChoice</name>
    <message>
        <source>Modern Mechanical</source>
        <translation>Modern mechanisch</translation>
    </message>
    <message>
        <source>Crisp, clean mechanical</source>
        <translation>Knackig und sauber mechanisch</translation>
    </message>
    <message>
        <source>Minimal Mechanical</source>
        <translation>Dezent mechanisch</translation>
    </message>
    <message>
        <source>Subtle, refined mechanical</source>
        <translation>Zurückhaltend und fein mechanisch</translation>
    </message>
</context>
<context>
    <name>TypingTab</name>
    <message>
        <source>Typing sounds</source>
        <translation>Tippklänge</translation>
    </message>
    <message>
        <source>Keyboard profile</source>
        <translation>Tastaturprofil</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>Preview Typing</source>
        <translation>Tippen anhören</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Typing haptics</source>
        <translation>Tipp-Haptik</translation>
    </message>
    <message>
        <source>Keyboards have no haptics — there&apos;s no actuator under the keys and no API for one. This pulses the touchpad on each key press instead (if it has a haptic actuator), so you&apos;ll only feel it if a finger is resting on the touchpad while you type. Off by default for that reason.</source>
        <translation>Tastaturen haben keine Haptik – unter den Tasten sitzt kein Aktor, und es gibt keine Schnittstelle dafür. Stattdessen pulsiert bei jedem Tastendruck das Touchpad (sofern es einen haptischen Aktor hat); zu spüren ist das also nur, wenn beim Tippen ein Finger auf dem Touchpad ruht. Deshalb standardmäßig aus.</translation>
    </message>
    <message>
        <source>Play sound on key repeat (hold)</source>
        <translation>Klang bei Tastenwiederholung (gedrückt halten)</translation>
    </message>
    <message>
        <source>Set Up Keyboard Access…</source>
        <translation>Tastaturzugriff einrichten …</translation>
    </message>
    <message>
        <source>Built-in</source>
        <translation>Eingebaut</translation>
    </message>
    <message>
        <source>Imported “%1”.</source>
        <translation>„%1“ importiert.</translation>
    </message>
    <message>
        <source>Not imported: %1</source>
        <translation>Nicht importiert: %1</translation>
    </message>
    <message>
        <source>Removed “%1”.</source>
        <translation>„%1“ entfernt.</translation>
    </message>
    <message>
        <source>Not removed: %1</source>
        <translation>Nicht entfernt: %1</translation>
    </message>
    <message>
        <source>Sound pack</source>
        <translation>Klangpaket</translation>
    </message>
    <message>
        <source>Pack</source>
        <translation>Paket</translation>
    </message>
    <message>
        <source>A keyboard sound pack plays its own key sounds instead of the profile&apos;s. Import a pack as a .zip, or choose the config.json or profile.yaml inside its folder — or one of its WAV files, for a folder of WAV files named by scan code.</source>
        <translation>Ein Tastatur-Klangpaket spielt eigene Tastenklänge statt der des Profils. Importiere ein Paket als .zip oder wähle die config.json oder profile.yaml in seinem Ordner – oder eine seiner WAV-Dateien, wenn es ein Ordner mit nach Scancode benannten WAV-Dateien ist.</translation>
    </message>
    <message>
        <source>Import…</source>
        <translation>Importieren …</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Format: %1</source>
        <translation>Format: %1</translation>
    </message>
    <message>
        <source>WAV files named by scan code</source>
        <translation>Nach Scancode benannte WAV-Dateien</translation>
    </message>
    <message>
        <source>by %1</source>
        <translation>von %1</translation>
    </message>
    <message>
        <source>Licence: %1</source>
        <translation>Lizenz: %1</translation>
    </message>
    <message>
        <source>Typing sounds need keyboard access, and Kivo cannot read the keyboards yet. It is read access, approved once by an administrator, separate from the mouse and touchpad access.</source>
        <translation>Tipptöne brauchen den Tastaturzugriff, und Kivo kann die Tastaturen noch nicht lesen. Es ist ein Lesezugriff, einmalig von einem Administrator freigegeben, getrennt vom Zugriff auf Maus und Touchpad.</translation>
    </message>
    <message>
        <source>Key release sounds</source>
        <translation>Klang beim Loslassen</translation>
    </message>
    <message>
        <source>A key sounds again as it comes back up. On by default for sound packs that have release sounds, off for the built-in profiles.</source>
        <translation>Eine Taste klingt noch einmal, wenn sie zurückkommt. Standardmäßig an für Klangpakete mit Loslass-Klängen, aus für die eingebauten Profile.</translation>
    </message>
    <message>
        <source>“%1” has no release sounds.</source>
        <translation>„%1“ hat keine Loslass-Klänge.</translation>
    </message>
    <message>
        <source>Played as recorded: as loud as the built-in sounds.</source>
        <translation>Wird wie aufgenommen abgespielt: so laut wie die eingebauten Klänge.</translation>
    </message>
    <message>
        <source>Played %1 dB quieter than recorded, as loud as the built-in sounds.</source>
        <translation>Wird %1 dB leiser als aufgenommen abgespielt, so laut wie die eingebauten Klänge.</translation>
    </message>
    <message>
        <source>Played %1 dB louder than recorded, as loud as the built-in sounds.</source>
        <translation>Wird %1 dB lauter als aufgenommen abgespielt, so laut wie die eingebauten Klänge.</translation>
    </message>
    <message>
        <source>Its recordings clip, so it is never played louder than recorded.</source>
        <translation>Seine Aufnahmen übersteuern, darum wird es nie lauter als aufgenommen abgespielt.</translation>
    </message>
    <message>
        <source>Level: 0 dB.</source>
        <translation>Pegel: 0 dB.</translation>
    </message>
    <message>
        <source>Level: %1 dB louder.</source>
        <translation>Pegel: %1 dB lauter.</translation>
    </message>
    <message>
        <source>Level: %1 dB quieter.</source>
        <translation>Pegel: %1 dB leiser.</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>Pegel</translation>
    </message>
    <message>
        <source>1 problem at import: %1</source>
        <translation>1 Problem beim Import: %1</translation>
    </message>
    <message>
        <source>%1 problems at import: %2</source>
        <translation>%1 Probleme beim Import: %2</translation>
    </message>
    <message>
        <source>Variation</source>
        <translation>Abwechslung</translation>
    </message>
    <message>
        <source>Each key keeps a pitch and level of its own, and every press strays from it a little. Automatic follows a sound pack that asks for it; the built-in profiles play as recorded.</source>
        <translation>Jede Taste behält eine eigene Tonhöhe und Lautstärke, und jeder Anschlag weicht ein wenig davon ab. „Automatisch“ folgt einem Klangpaket, das danach fragt; die eingebauten Profile klingen wie aufgenommen.</translation>
    </message>
</context>
<context>
    <name>VariationChoice</name>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>As much as a sound pack asks for; none for the built-in profiles</source>
        <translation>So viel, wie ein Klangpaket verlangt; keine für die eingebauten Profile</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Every key sounds as recorded</source>
        <translation>Jede Taste klingt wie aufgenommen</translation>
    </message>
    <message>
        <source>Subtle</source>
        <translation>Dezent</translation>
    </message>
    <message>
        <source>Each key a little different, as on a real keyboard</source>
        <translation>Jede Taste etwas anders, wie auf einer echten Tastatur</translation>
    </message>
    <message>
        <source>Lively</source>
        <translation>Lebendig</translation>
    </message>
    <message>
        <source>Each key clearly its own, each press a little apart</source>
        <translation>Jede Taste deutlich eigen, jeder Anschlag etwas anders</translation>
    </message>
</context>
<context>
    <name>VoiceChoice</name>
    <message>
        <source>Deep</source>
        <translation>Tief</translation>
    </message>
    <message>
        <source>Deep woody klonk</source>
        <translation>Tiefes, holziges Klonk</translation>
    </message>
    <message>
        <source>Sharp</source>
        <translation>Scharf</translation>
    </message>
    <message>
        <source>Sharp vinyl tick</source>
        <translation>Scharfes Vinyl-Ticken</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Geschmeidig</translation>
    </message>
    <message>
        <source>Rounded blip</source>
        <translation>Runder Blip</translation>
    </message>
    <message>
        <source>Crisp</source>
        <translation>Knackig</translation>
    </message>
    <message>
        <source>Small crisp dib</source>
        <translation>Kleiner, knackiger Tupfer</translation>
    </message>
    <message>
        <source>Heavy</source>
        <translation>Schwer</translation>
    </message>
    <message>
        <source>Low plosive thunk</source>
        <translation>Tiefer, dumpfer Plopp</translation>
    </message>
    <message>
        <source>Mechanical</source>
        <translation>Mechanisch</translation>
    </message>
    <message>
        <source>Toothy mechanical tock</source>
        <translation>Zahniges mechanisches Tock</translation>
    </message>
    <message>
        <source>Tactile</source>
        <translation>Taktil</translation>
    </message>
    <message>
        <source>Rubbery detent</source>
        <translation>Gummiartige Raste</translation>
    </message>
    <message>
        <source>Soft</source>
        <translation>Weich</translation>
    </message>
    <message>
        <source>Soft felt tap</source>
        <translation>Weiches Filzklopfen</translation>
    </message>
    <message>
        <source>Cushioned</source>
        <translation>Gepolstert</translation>
    </message>
    <message>
        <source>Pillowy thud</source>
        <translation>Kissenweicher Plumps</translation>
    </message>
    <message>
        <source>Minimal</source>
        <translation>Minimal</translation>
    </message>
    <message>
        <source>Muted gentle tick</source>
        <translation>Gedämpftes, sanftes Ticken</translation>
    </message>
</context>
<context>
    <name>kivo::UpdateAvailableDialog</name>
    <message>
        <source>Software Update</source>
        <translation>Softwareaktualisierung</translation>
    </message>
    <message>
        <source>A new version of Kivo is available</source>
        <translation>Eine neue Version von Kivo ist verfügbar</translation>
    </message>
    <message>
        <source>Release notes:</source>
        <translation>Versionshinweise:</translation>
    </message>
    <message>
        <source>Release notes</source>
        <translation>Versionshinweise</translation>
    </message>
    <message>
        <source>Open Download Page</source>
        <translation>Download-Seite öffnen</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>Kivo %1 is available — you have %2.</source>
        <translation>Kivo %1 ist verfügbar – du hast %2.</translation>
    </message>
    <message>
        <source>Published %1.</source>
        <translation>Veröffentlicht: %1.</translation>
    </message>
</context>
</TS>
