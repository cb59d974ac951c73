<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>QelAdvancedSimSetup</name>
    <message>
        <source>The start after jobs field does not
have the correct [&apos;j1&apos;,&apos;j2&apos;] format
</source>
        <translation>Die Angabe unter „Nach Job(s)“ hat nicht
das erwartete Format [&apos;j1&apos;,&apos;j2&apos;].
</translation>
    </message>
    <message>
        <source>ZedAzo</source>
        <translation>ZedAzo</translation>
    </message>
</context>
<context>
    <name>QelAdvancedSimSetupClass</name>
    <message>
        <source>QelAdvancedSimSetup</source>
        <translation>Erweiterte Job-Einstellungen</translation>
    </message>
    <message>
        <source>Job name</source>
        <translation>&amp;Jobname</translation>
    </message>
    <message>
        <source>Simulation type</source>
        <translation>Simulations&amp;art</translation>
    </message>
    <message>
        <source>Local netlist directory</source>
        <translation>&amp;Lokales Netzlistenverzeichnis</translation>
    </message>
    <message>
        <source>Remote simulation directory</source>
        <translation>&amp;Entferntes Simulationsverzeichnis</translation>
    </message>
    <message>
        <source>Queue</source>
        <translation>&amp;Warteschlange</translation>
    </message>
    <message>
        <source>Submit user</source>
        <translation>&amp;Benutzer für Jobs</translation>
    </message>
    <message>
        <source>E-mail notification</source>
        <translation>E-&amp;Mail-Benachrichtigung</translation>
    </message>
    <message>
        <source>name of the job on the queue</source>
        <translation>Name des Jobs in der Warteschlange</translation>
    </message>
    <message>
        <source>directory where the platforms puts the projects files</source>
        <translation>Verzeichnis, in dem die Plattform die Projektdateien ablegt</translation>
    </message>
    <message>
        <source>simualtion directory on the queue submit host</source>
        <translation>Simulationsverzeichnis auf dem Submit-Rechner der Warteschlange</translation>
    </message>
    <message>
        <source>user name on the queue system</source>
        <translation>Benutzername im Warteschlangensystem</translation>
    </message>
    <message>
        <source>email address to send queue notification messages</source>
        <translation>E-Mail-Adresse für Nachrichten des Warteschlangensystems</translation>
    </message>
    <message>
        <source>Start </source>
        <translation>Beginn </translation>
    </message>
    <message>
        <source>Now</source>
        <translation>&amp;Sofort</translation>
    </message>
    <message>
        <source>At time</source>
        <translation>Zum &amp;Zeitpunkt</translation>
    </message>
    <message>
        <source>the start time for the job</source>
        <translation>Zeitpunkt, zu dem der Job beginnt</translation>
    </message>
    <message>
        <source>After job(s)    </source>
        <translation>&amp;Nach Job(s)    </translation>
    </message>
    <message>
        <source>list of jobs to wait for
Format [&apos;j1&apos;,&apos;j2&apos;]</source>
        <translation>Jobs, auf deren Ende gewartet wird
Format: [&apos;j1&apos;,&apos;j2&apos;]</translation>
    </message>
    <message>
        <source>Expire</source>
        <translation>Ablauf</translation>
    </message>
    <message>
        <source>Never         </source>
        <translation>N&amp;ie         </translation>
    </message>
    <message>
        <source>At / After           </source>
        <translation>Zeitpunkt / &amp;Dauer   </translation>
    </message>
    <message>
        <source>depending on the queue system, specifies the end time or the max duration</source>
        <translation>je nach Warteschlangensystem der Endzeitpunkt oder die längste Laufzeit</translation>
    </message>
    <message>
        <source>depending on the queue system,
specifies the end time or the max duration</source>
        <translation>je nach Warteschlangensystem
der Endzeitpunkt oder die längste Laufzeit</translation>
    </message>
    <message>
        <source>Shell command at finish</source>
        <translation>Shell-Be&amp;fehl am Ende</translation>
    </message>
    <message>
        <source>Resource string  </source>
        <translation>&amp;Ressourcenangabe  </translation>
    </message>
    <message>
        <source>resource string for queuing system, in its native format</source>
        <translation>Ressourcenangabe für das Warteschlangensystem, in dessen eigenem Format</translation>
    </message>
    <message>
        <source>Send e-mail notification</source>
        <translation>E-Mail-Benachrichtigung senden</translation>
    </message>
    <message>
        <source>E-mail address</source>
        <translation>E-Mail-Adresse</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>Zeitpunkt des Beginns</translation>
    </message>
    <message>
        <source>Jobs to wait for</source>
        <translation>Jobs, auf die gewartet wird</translation>
    </message>
    <message>
        <source>Expiry time</source>
        <translation>Zeitpunkt oder Dauer des Ablaufs</translation>
    </message>
    <message>
        <source>Run shell command at finish</source>
        <translation>Shell-Befehl am Ende ausführen</translation>
    </message>
    <message>
        <source>Send resource string</source>
        <translation>Ressourcenangabe senden</translation>
    </message>
    <message>
        <source>Shell command</source>
        <translation>Shell-Befehl</translation>
    </message>
    <message>
        <source>Resource string</source>
        <translation>Ressourcenangabe</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
</context>
<context>
    <name>QelSimSetup</name>
    <message>
        <source>&lt;use setting of local directory&gt;</source>
        <translation>&lt;wie lokales Verzeichnis&gt;</translation>
    </message>
    <message>
        <source>$HOME/qel_tmp/&lt;autoTmpName&gt;</source>
        <translation>$HOME/qel_tmp/&lt;automatischer Name&gt;</translation>
    </message>
    <message>
        <source>Pvm Execution.
Wait for start of Cluster timed out.
</source>
        <translation>PVM-Ausführung.
Der Cluster hat sich nicht rechtzeitig als gestartet gemeldet.
</translation>
    </message>
    <message>
        <source>Pvm Execution.
Wait for stop of cluster timed out.
</source>
        <translation>PVM-Ausführung.
Der Cluster hat sich nicht rechtzeitig als angehalten gemeldet.
</translation>
    </message>
    <message>
        <source>Pvm Execution.
Wait for setup of cluster timed out.
</source>
        <translation>PVM-Ausführung.
Die Rechnerliste des Clusters ist nicht rechtzeitig eingetroffen.
</translation>
    </message>
    <message>
        <source>Pvm Execution.
Wait for get queues request timed out.
</source>
        <translation>PVM-Ausführung.
Die Liste der Warteschlangen ist nicht rechtzeitig eingetroffen.
</translation>
    </message>
    <message>
        <source>Pvm Execution.
Wait for distributed setup check timed out.
</source>
        <translation>PVM-Ausführung.
Die Prüfung des verteilten Systems ist nicht rechtzeitig fertig geworden.
</translation>
    </message>
    <message>
        <source>Are you sure you want to stop the whole PVM cluster?
</source>
        <translation>Möchten Sie wirklich den gesamten PVM-Cluster anhalten?
</translation>
    </message>
    <message>
        <source>Provide a host name
</source>
        <translation>Bitte geben Sie einen Rechnernamen an.
</translation>
    </message>
    <message>
        <source>Use the get queue list button to obtain the available queues
</source>
        <translation>Die verfügbaren Warteschlangen erhalten Sie mit „Warteschlangen abfragen“.
</translation>
    </message>
    <message>
        <source>Invalid host.
Choose localhost or a host from the remote host list
</source>
        <translation>Ungültiger Rechner.
Wählen Sie localhost oder einen Rechner aus der Liste der entfernten Rechner.
</translation>
    </message>
    <message>
        <source>ZedAzo</source>
        <translation>ZedAzo</translation>
    </message>
    <message>
        <source>Simulation mode</source>
        <translation>Simulationsmodus</translation>
    </message>
    <message>
        <source>Local settings</source>
        <translation>Lokale Einstellungen</translation>
    </message>
    <message>
        <source>Remote settings</source>
        <translation>Entfernte Einstellungen</translation>
    </message>
    <message>
        <source>Distributed settings</source>
        <translation>Verteilte Einstellungen</translation>
    </message>
    <message>
        <source>Waiting for the cluster</source>
        <translation>Warten auf den Cluster</translation>
    </message>
    <message>
        <source>The cluster has started</source>
        <translation>Der Cluster ist gestartet</translation>
    </message>
    <message numerus="yes">
        <source>%n hosts</source>
        <translation>
            <numerusform>%n Rechner</numerusform>
            <numerusform>%n Rechner</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n queues</source>
        <translation>
            <numerusform>%n Warteschlange</numerusform>
            <numerusform>%n Warteschlangen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>QelSimSetupClass</name>
    <message>
        <source>QelSimSetup</source>
        <translation>Simulationseinstellungen</translation>
    </message>
    <message>
        <source>Run the simulation this computer</source>
        <translation>Die Simulation auf diesem Rechner ausführen</translation>
    </message>
    <message>
        <source>local</source>
        <translation>&amp;lokal</translation>
    </message>
    <message>
        <source>Run the simulation on a remote computer</source>
        <translation>Die Simulation auf einem entfernten Rechner ausführen</translation>
    </message>
    <message>
        <source>remote</source>
        <translation>&amp;entfernt</translation>
    </message>
    <message>
        <source>Submit the simulation on a distributed simulation cluster with queues</source>
        <translation>Die Simulation an einen verteilten Simulationscluster mit Warteschlangen übergeben</translation>
    </message>
    <message>
        <source>distributed</source>
        <translation>&amp;verteilt</translation>
    </message>
    <message>
        <source>Default process mode</source>
        <translation>Standard-Ausführungsart</translation>
    </message>
    <message>
        <source>Run the simulation in foreground mode</source>
        <translation>Die Simulation im Vordergrund ausführen</translation>
    </message>
    <message>
        <source>foreground</source>
        <translation>im Vor&amp;dergrund</translation>
    </message>
    <message>
        <source>Run the simulation in background mode</source>
        <translation>Die Simulation im Hintergrund ausführen</translation>
    </message>
    <message>
        <source>background</source>
        <translation>im Hinter&amp;grund</translation>
    </message>
    <message>
        <source>Run the simulation using the local tyr queue.</source>
        <translation>Die Simulation über die lokale tyr-Warteschlange ausführen.</translation>
    </message>
    <message>
        <source>queued</source>
        <translation>in Warte&amp;schlange</translation>
    </message>
    <message>
        <source>Host running remote kelmadaemon</source>
        <translation>Rechner mit dem entfernten &amp;kelmadaemon</translation>
    </message>
    <message>
        <source>host is set by the QELION_SIM_PATH configuration variable in kelmaro.cfg</source>
        <translation>Den Rechner legt die Konfigurationsvariable QELION_SIM_PATH in kelmaro.cfg fest</translation>
    </message>
    <message>
        <source>Temporary directories</source>
        <translation>Temporäre Verzeichnisse</translation>
    </message>
    <message>
        <source>Local</source>
        <translation>L&amp;okal</translation>
    </message>
    <message>
        <source>Remote</source>
        <translation>E&amp;ntfernt</translation>
    </message>
    <message>
        <source>Directory on the local computer holding the qelion project files while
the simulation is running. It will be removed after the simulation.</source>
        <translation>Verzeichnis auf dem lokalen Rechner, das die Qelion-Projektdateien während
der Simulation aufnimmt. Es wird nach der Simulation gelöscht.</translation>
    </message>
    <message>
        <source>Directory on the remote computer holding the qelion project files while
the simulation is running. It will be removed after the simulation.
To reset the remote directory to &lt;use setting of local directory&gt;, make the
entry empty and hit Apply.
If the host mode is remote but the host is set to the local machine, then the
remote directory should be set to: &lt;use setting of local directory&gt;.</source>
        <translation>Verzeichnis auf dem entfernten Rechner, das die Qelion-Projektdateien während
der Simulation aufnimmt. Es wird nach der Simulation gelöscht.
Um das entfernte Verzeichnis auf &lt;wie lokales Verzeichnis&gt; zurückzusetzen,
leeren Sie das Feld und klicken auf „Anwenden“.
Wird entfernt simuliert, ist der Rechner aber der lokale, dann sollte hier
&lt;wie lokales Verzeichnis&gt; stehen.</translation>
    </message>
    <message>
        <source>PVM cluster setup</source>
        <translation>PVM-Cluster</translation>
    </message>
    <message>
        <source>Start the pvm based cluster for remote simulations</source>
        <translation>Den PVM-Cluster für entfernte Simulationen starten</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>&amp;Starten</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhal&amp;ten</translation>
    </message>
    <message>
        <source> Check setup</source>
        <translation> Einrichtung &amp;prüfen</translation>
    </message>
    <message>
        <source>Query the cluster for available hosts</source>
        <translation>Den Cluster nach verfügbaren Rechnern fragen</translation>
    </message>
    <message>
        <source>Get host list</source>
        <translation>&amp;Rechnerliste abfragen</translation>
    </message>
    <message>
        <source>Default remote host</source>
        <translation>Entfernter Stan&amp;dardrechner</translation>
    </message>
    <message>
        <source>List of hosts that can be used for simulation.
The selected one will be used</source>
        <translation>Rechner, die für Simulationen bereitstehen.
Der ausgewählte wird verwendet.</translation>
    </message>
    <message>
        <source>Simulation type</source>
        <translation>Simulations&amp;art</translation>
    </message>
    <message>
        <source>Local directory</source>
        <translation>L&amp;okales Verzeichnis</translation>
    </message>
    <message>
        <source>Remote directory</source>
        <translation>E&amp;ntferntes Verzeichnis</translation>
    </message>
    <message>
        <source>Default submit user</source>
        <translation>Standard&amp;benutzer für Jobs</translation>
    </message>
    <message>
        <source>Default e-mail notification</source>
        <translation>E-&amp;Mail-Benachrichtigung</translation>
    </message>
    <message>
        <source>Send an email notification if this box is checked</source>
        <translation>Wenn angekreuzt, kommt eine Benachrichtigung per E-Mail</translation>
    </message>
    <message>
        <source>Directory on the local computer holding the qelion project files.</source>
        <translation>Verzeichnis auf dem lokalen Rechner mit den Qelion-Projektdateien.</translation>
    </message>
    <message>
        <source>Directory on the remote computer holding the qelion project files while
the simulation is running.
To reset the remote directory to &lt;use setting of local directory&gt;, make the
entry empty and hit Apply.
If the host mode is remote but the host is set to the local machine, then the
remote directory should be set to: &lt;use setting of local directory&gt;.</source>
        <translation>Verzeichnis auf dem entfernten Rechner, das die Qelion-Projektdateien während
der Simulation aufnimmt.
Um das entfernte Verzeichnis auf &lt;wie lokales Verzeichnis&gt; zurückzusetzen,
leeren Sie das Feld und klicken auf „Anwenden“.
Wird entfernt simuliert, ist der Rechner aber der lokale, dann sollte hier
&lt;wie lokales Verzeichnis&gt; stehen.</translation>
    </message>
    <message>
        <source>User name for the distributed system</source>
        <translation>Benutzername im verteilten System</translation>
    </message>
    <message>
        <source>Email address for sending simulation notifications</source>
        <translation>E-Mail-Adresse für Nachrichten zur Simulation</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Übergabe</translation>
    </message>
    <message>
        <source>Do not pop-up advanced submit dialog before submitting</source>
        <translation>Vor der Übergabe nicht nach erweiterten Job-Einstellungen fragen</translation>
    </message>
    <message>
        <source>immediately</source>
        <translation>&amp;sofort</translation>
    </message>
    <message>
        <source>Pop-up advanced submit dialog before submitting</source>
        <translation>Vor der Übergabe die erweiterten Job-Einstellungen öffnen</translation>
    </message>
    <message>
        <source>after advanced job setup</source>
        <translation>nach erweiterten &amp;Job-Einstellungen</translation>
    </message>
    <message>
        <source>Submit host</source>
        <translation>Submit-&amp;Rechner</translation>
    </message>
    <message>
        <source>Host name of the computer to be used to submit jobs</source>
        <translation>Name des Rechners, über den Jobs übergeben werden</translation>
    </message>
    <message>
        <source>Check whether a valid submit host.
It should be in the cluster for remote simulations.</source>
        <translation>Prüfen, ob der Submit-Rechner gültig ist.
Er sollte zum Cluster für entfernte Simulationen gehören.</translation>
    </message>
    <message>
        <source>Check setup</source>
        <translation>&amp;Prüfen</translation>
    </message>
    <message>
        <source>Query the distributed system for available queues.</source>
        <translation>Das verteilte System nach verfügbaren Warteschlangen fragen.</translation>
    </message>
    <message>
        <source>Get queue list</source>
        <translation>Warteschlangen ab&amp;fragen</translation>
    </message>
    <message>
        <source>Default queue</source>
        <translation>Standard-Warteschlan&amp;ge</translation>
    </message>
    <message>
        <source>Default resource string</source>
        <translation>Standard-Ressour&amp;cenangabe</translation>
    </message>
    <message>
        <source>List of queues that can be used for submission.
The selected one will be used</source>
        <translation>Warteschlangen, an die Jobs übergeben werden können.
Die ausgewählte wird verwendet.</translation>
    </message>
    <message>
        <source>Send the adjacent resource string if this box is checked.</source>
        <translation>Wenn angekreuzt, wird die Ressourcenangabe daneben mitgeschickt.</translation>
    </message>
    <message>
        <source>Extra information for the distributed system</source>
        <translation>Zusätzliche Angaben für das verteilte System</translation>
    </message>
    <message>
        <source>Local temporary directory</source>
        <translation>Lokales temporäres Verzeichnis</translation>
    </message>
    <message>
        <source>Remote temporary directory</source>
        <translation>Entferntes temporäres Verzeichnis</translation>
    </message>
    <message>
        <source>Send e-mail notification</source>
        <translation>E-Mail-Benachrichtigung senden</translation>
    </message>
    <message>
        <source>E-mail address</source>
        <translation>E-Mail-Adresse</translation>
    </message>
    <message>
        <source>Send resource string</source>
        <translation>Ressourcenangabe senden</translation>
    </message>
    <message>
        <source>Resource string</source>
        <translation>Ressourcenangabe</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>An&amp;wenden</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
</context>
<context>
    <name>SimSetupData</name>
    <message>
        <source>Single Job</source>
        <translation>Einzeljob</translation>
    </message>
</context>
</TS>
