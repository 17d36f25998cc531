import type { Translation } from '../translation';

export const historyIt: Translation['history'] = {
  title: 'Riunioni',
  totalCount: '{count, number} in totale',
  subtitle: 'Le tue riunioni recenti e future con coaching',
  noUpcoming: {
    title: 'Nessuna riunione nelle prossime 24 ore',
    subtext:
      'Programmiamo i bot per le riunioni fino a 24 ore prima. Man mano che i tuoi eventi del calendario si avvicinano, compariranno qui automaticamente.',
    label: 'Informazioni sulle prossime riunioni',
  },
  loadError: 'Impossibile caricare le riunioni.',
  loading: 'Caricamento delle riunioni…',
  emptyHeading: 'Ancora nessuna riunione',
  emptySubtext: 'Le tue prossime sessioni compariranno qui quando verrà programmato un bot.',
  noMatches: 'Nessuna riunione corrisponde a questi filtri.',
  untitledMeeting: 'Riunione senza titolo',
  recordingAvailable: 'Registrazione',
  filter: {
    all: 'Tutte',
    statusTrigger: 'Stato:',
    searchPlaceholder: 'Cerca',
    searchLabel: 'Cerca riunioni per titolo',
    dateTrigger: 'Data:',
    dateAll: 'Sempre',
    date24h: 'Ultime 24 ore',
    date7d: 'Ultimi 7 giorni',
    date30d: 'Ultimi 30 giorni',
  },
  status: {
    not_admitted: 'Non ammesso',
    failed: 'Non riuscita',
    recording: 'In diretta',
    joined: 'In collegamento',
    waiting_room: "In attesa dell'organizzatore",
    scheduled: 'Programmata',
    missed: 'Non iniziata',
    ended: 'Completata',
    cancelled: 'Annullata',
    turnedOff: 'Disattivata',
    turnedOffTooltip: 'Non registrata: le sessioni in diretta sono disattivate per il tuo team.',
  },
  grouping: {
    today: 'Oggi',
    tomorrow: 'Domani',
    yesterday: 'Ieri',
    pastSection: 'Precedenti',
  },
  columns: {
    meeting: 'Riunione',
    status: 'Stato',
    date: 'Data',
    source: 'Origine',
    actions: 'Azioni',
    clickToSort: 'Fai clic per ordinare',
    selectPage: 'Seleziona le riunioni di questa pagina',
    selectRow: 'Seleziona {title}',
  },
  source: {
    zoom: 'Zoom',
    google_meet: 'Google Meet',
    teams: 'Teams',
  },
  actions: {
    openLive: 'Apri in diretta',
    viewSession: 'Visualizza',
    widget: 'Widget',
    widgetTooltip: 'Apri nel widget mobile',
  },
  pagination: {
    showing: 'Da {start, number} a {end, number} di {total, number} risultati',
    noResults: 'Nessun risultato',
    perPage: '{size} / pagina',
    pageSize: 'Riunioni per pagina',
  },
  delete: {
    selected: '{count, number} selezionate',
    clear: 'Deseleziona',
    action: 'Elimina',
    modalTitle: 'Eliminare le riunioni?',
    modalBody: '{count, plural, one {# riunione verrà rimossa} other {# riunioni verranno rimosse}} dalla cronologia.',
    modalWarning:
      'La conversazione di coaching, la valutazione e la revisione della sessione di queste riunioni verranno eliminate definitivamente. Questa azione non può essere annullata.',
    cancel: 'Annulla',
    confirm: 'Elimina definitivamente',
    successPartial: '{deleted} eliminate, {skipped} non è stato possibile eliminarle',
    successAll: '{count, plural, one {# riunione eliminata} other {# riunioni eliminate}}',
    error: 'Impossibile eliminare le riunioni. Non è stato modificato nulla.',
  },
  coachingBlocked: {
    title: 'Coaching non disponibile',
    dismiss: 'Chiudi',
    noTeamConfigAdmin:
      "Il coaching in tempo reale non è ancora attivo per il tuo team. Attivalo per il tuo team nelle Impostazioni dell'app web.",
    noTeamConfigMember:
      "Il coaching in tempo reale non è ancora attivo per il tuo team. Chiedi all'amministratore della tua organizzazione di attivarlo nelle Impostazioni dell'app web.",
    noCalendarConnection:
      "Collega il tuo calendario nelle impostazioni Calendario dell'app web perché un coach possa partecipare alle tue riunioni.",
    otherReason:
      "Il coaching in diretta non è disponibile per il tuo account in questo momento. Controlla le impostazioni del team nell'app web.",
  },
};
