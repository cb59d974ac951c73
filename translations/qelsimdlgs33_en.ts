<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>QelAdvancedSimSetup</name>
    <message>
        <source>The start after jobs field does not
have the correct [&apos;j1&apos;,&apos;j2&apos;] format
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ZedAzo</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QelAdvancedSimSetupClass</name>
    <message>
        <source>QelAdvancedSimSetup</source>
        <translation>Advanced Job Setup</translation>
    </message>
    <message>
        <source>Job name</source>
        <translation>Job &amp;name</translation>
    </message>
    <message>
        <source>Simulation type</source>
        <translation>Simulation &amp;type</translation>
    </message>
    <message>
        <source>Local netlist directory</source>
        <translation>&amp;Local netlist directory</translation>
    </message>
    <message>
        <source>Remote simulation directory</source>
        <translation>&amp;Remote simulation directory</translation>
    </message>
    <message>
        <source>Queue</source>
        <translation>&amp;Queue</translation>
    </message>
    <message>
        <source>Submit user</source>
        <translation>Submit &amp;user</translation>
    </message>
    <message>
        <source>E-mail notification</source>
        <translation>E-&amp;mail notification</translation>
    </message>
    <message>
        <source>name of the job on the queue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>directory where the platforms puts the projects files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>simualtion directory on the queue submit host</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>user name on the queue system</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>email address to send queue notification messages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Now</source>
        <translation>N&amp;ow</translation>
    </message>
    <message>
        <source>At time</source>
        <translation>&amp;At time</translation>
    </message>
    <message>
        <source>the start time for the job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>After job(s)    </source>
        <translation>After &amp;job(s)    </translation>
    </message>
    <message>
        <source>list of jobs to wait for
Format [&apos;j1&apos;,&apos;j2&apos;]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expire</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Never         </source>
        <translation>Ne&amp;ver         </translation>
    </message>
    <message>
        <source>At / After           </source>
        <translation>At / Aft&amp;er           </translation>
    </message>
    <message>
        <source>depending on the queue system, specifies the end time or the max duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>depending on the queue system,
specifies the end time or the max duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shell command at finish</source>
        <translation>&amp;Shell command at finish</translation>
    </message>
    <message>
        <source>Resource string  </source>
        <translation>Resour&amp;ce string  </translation>
    </message>
    <message>
        <source>resource string for queuing system, in its native format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send e-mail notification</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E-mail address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jobs to wait for</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expiry time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run shell command at finish</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send resource string</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shell command</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resource string</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation>&amp;Help</translation>
    </message>
</context>
<context>
    <name>QelSimSetup</name>
    <message>
        <source>&lt;use setting of local directory&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>$HOME/qel_tmp/&lt;autoTmpName&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pvm Execution.
Wait for start of Cluster timed out.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pvm Execution.
Wait for stop of cluster timed out.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pvm Execution.
Wait for setup of cluster timed out.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pvm Execution.
Wait for get queues request timed out.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pvm Execution.
Wait for distributed setup check timed out.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to stop the whole PVM cluster?
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Provide a host name
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use the get queue list button to obtain the available queues
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid host.
Choose localhost or a host from the remote host list
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ZedAzo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Simulation mode</source>
        <translation>Simulation mode</translation>
    </message>
    <message>
        <source>Local settings</source>
        <translation>Local settings</translation>
    </message>
    <message>
        <source>Remote settings</source>
        <translation>Remote settings</translation>
    </message>
    <message>
        <source>Distributed settings</source>
        <translation>Distributed settings</translation>
    </message>
    <message>
        <source>Waiting for the cluster</source>
        <translation>Waiting for the cluster</translation>
    </message>
    <message>
        <source>The cluster has started</source>
        <translation>The cluster has started</translation>
    </message>
    <message numerus="yes">
        <source>%n hosts</source>
        <translation>
            <numerusform>%n host</numerusform>
            <numerusform>%n hosts</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n queues</source>
        <translation>
            <numerusform>%n queue</numerusform>
            <numerusform>%n queues</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>QelSimSetupClass</name>
    <message>
        <source>QelSimSetup</source>
        <translation>Simulation Setup</translation>
    </message>
    <message>
        <source>Run the simulation this computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>local</source>
        <translation>&amp;local</translation>
    </message>
    <message>
        <source>Run the simulation on a remote computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>remote</source>
        <translation>&amp;remote</translation>
    </message>
    <message>
        <source>Submit the simulation on a distributed simulation cluster with queues</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>distributed</source>
        <translation>&amp;distributed</translation>
    </message>
    <message>
        <source>Default process mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run the simulation in foreground mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>foreground</source>
        <translation>&amp;foreground</translation>
    </message>
    <message>
        <source>Run the simulation in background mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>background</source>
        <translation>&amp;background</translation>
    </message>
    <message>
        <source>Run the simulation using the local tyr queue.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>queued</source>
        <translation>&amp;queued</translation>
    </message>
    <message>
        <source>Host running remote kelmadaemon</source>
        <translation>Host running remote &amp;kelmadaemon</translation>
    </message>
    <message>
        <source>host is set by the QELION_SIM_PATH configuration variable in kelmaro.cfg</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Temporary directories</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local</source>
        <translation>Lo&amp;cal</translation>
    </message>
    <message>
        <source>Remote</source>
        <translation>R&amp;emote</translation>
    </message>
    <message>
        <source>Directory on the local computer holding the qelion project files while
the simulation is running. It will be removed after the simulation.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Directory on the remote computer holding the qelion project files while
the simulation is running. It will be removed after the simulation.
To reset the remote directory to &lt;use setting of local directory&gt;, make the
entry empty and hit Apply.
If the host mode is remote but the host is set to the local machine, then the
remote directory should be set to: &lt;use setting of local directory&gt;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PVM cluster setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start the pvm based cluster for remote simulations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Sto&amp;p</translation>
    </message>
    <message>
        <source> Check setup</source>
        <translation> Check set&amp;up</translation>
    </message>
    <message>
        <source>Query the cluster for available hosts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Get host list</source>
        <translation>&amp;Get host list</translation>
    </message>
    <message>
        <source>Default remote host</source>
        <translation>Default re&amp;mote host</translation>
    </message>
    <message>
        <source>List of hosts that can be used for simulation.
The selected one will be used</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Simulation type</source>
        <translation>Simulation &amp;type</translation>
    </message>
    <message>
        <source>Local directory</source>
        <translation>Lo&amp;cal directory</translation>
    </message>
    <message>
        <source>Remote directory</source>
        <translation>R&amp;emote directory</translation>
    </message>
    <message>
        <source>Default submit user</source>
        <translation>Default submit &amp;user</translation>
    </message>
    <message>
        <source>Default e-mail notification</source>
        <translation>Default e-&amp;mail notification</translation>
    </message>
    <message>
        <source>Send an email notification if this box is checked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Directory on the local computer holding the qelion project files.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Directory on the remote computer holding the qelion project files while
the simulation is running.
To reset the remote directory to &lt;use setting of local directory&gt;, make the
entry empty and hit Apply.
If the host mode is remote but the host is set to the local machine, then the
remote directory should be set to: &lt;use setting of local directory&gt;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User name for the distributed system</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email address for sending simulation notifications</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Submit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do not pop-up advanced submit dialog before submitting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>immediately</source>
        <translation>&amp;immediately</translation>
    </message>
    <message>
        <source>Pop-up advanced submit dialog before submitting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>after advanced job setup</source>
        <translation>after advanced &amp;job setup</translation>
    </message>
    <message>
        <source>Submit host</source>
        <translation>Submit ho&amp;st</translation>
    </message>
    <message>
        <source>Host name of the computer to be used to submit jobs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check whether a valid submit host.
It should be in the cluster for remote simulations.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check setup</source>
        <translation>Chec&amp;k setup</translation>
    </message>
    <message>
        <source>Query the distributed system for available queues.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Get queue list</source>
        <translation>&amp;Get queue list</translation>
    </message>
    <message>
        <source>Default queue</source>
        <translation>Default &amp;queue</translation>
    </message>
    <message>
        <source>Default resource string</source>
        <translation>Default res&amp;ource string</translation>
    </message>
    <message>
        <source>List of queues that can be used for submission.
The selected one will be used</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send the adjacent resource string if this box is checked.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extra information for the distributed system</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local temporary directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remote temporary directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send e-mail notification</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E-mail address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send resource string</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resource string</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>&amp;Apply</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>&amp;Help</translation>
    </message>
</context>
<context>
    <name>SimSetupData</name>
    <message>
        <source>Single Job</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
