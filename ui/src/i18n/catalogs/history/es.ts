import type { Translation } from '../translation';

export const historyEs: Translation['history'] = {
  title: 'Reuniones',
  totalCount: '{count, number} en total',
  subtitle: 'Tus reuniones recientes y próximas con coaching',
  noUpcoming: {
    title: 'No hay reuniones en las próximas 24 horas',
    subtext:
      'Programamos los bots para reuniones con hasta 24 horas de antelación. A medida que se acerquen tus eventos del calendario, aparecerán aquí automáticamente.',
    label: 'Acerca de las próximas reuniones',
  },
  loadError: 'No se pudieron cargar las reuniones.',
  loading: 'Cargando reuniones…',
  emptyHeading: 'Aún no hay reuniones',
  emptySubtext: 'Tus próximas sesiones aparecerán aquí cuando se programe un bot.',
  noMatches: 'Ninguna reunión coincide con estos filtros.',
  untitledMeeting: 'Reunión sin título',
  recordingAvailable: 'Grabación',
  filter: {
    all: 'Todas',
    statusTrigger: 'Estado:',
    searchPlaceholder: 'Buscar',
    searchLabel: 'Buscar reuniones por título',
    dateTrigger: 'Fecha:',
    dateAll: 'Todo el tiempo',
    date24h: 'Últimas 24 horas',
    date7d: 'Últimos 7 días',
    date30d: 'Últimos 30 días',
  },
  status: {
    not_admitted: 'No admitido',
    failed: 'Fallida',
    recording: 'En directo',
    joined: 'Uniéndose',
    waiting_room: 'Esperando al anfitrión',
    scheduled: 'Programada',
    missed: 'No iniciada',
    ended: 'Completada',
    cancelled: 'Cancelada',
    turnedOff: 'Desactivada',
    turnedOffTooltip: 'No se grabó: las sesiones en directo están desactivadas para tu equipo.',
  },
  grouping: {
    today: 'Hoy',
    tomorrow: 'Mañana',
    yesterday: 'Ayer',
    pastSection: 'Anteriores',
  },
  columns: {
    meeting: 'Reunión',
    status: 'Estado',
    date: 'Fecha',
    source: 'Origen',
    actions: 'Acciones',
    clickToSort: 'Haz clic para ordenar',
    selectPage: 'Seleccionar las reuniones de esta página',
    selectRow: 'Seleccionar {title}',
  },
  source: {
    zoom: 'Zoom',
    google_meet: 'Google Meet',
    teams: 'Teams',
  },
  actions: {
    openLive: 'Abrir en directo',
    viewSession: 'Ver',
    widget: 'Widget',
    widgetTooltip: 'Abrir en el widget flotante',
  },
  pagination: {
    showing: 'Mostrando {start, number} a {end, number} de {total, number} resultados',
    noResults: 'Sin resultados',
    perPage: '{size} / página',
    pageSize: 'Reuniones por página',
  },
  delete: {
    selected: '{count, number} seleccionadas',
    clear: 'Borrar selección',
    action: 'Eliminar',
    modalTitle: '¿Eliminar reuniones?',
    modalBody: '{count, plural, one {Se eliminará # reunión} other {Se eliminarán # reuniones}} de tu historial.',
    modalWarning:
      'La conversación de coaching, la evaluación y la revisión de la sesión de estas reuniones se eliminarán para siempre. No se puede deshacer.',
    cancel: 'Cancelar',
    confirm: 'Eliminar para siempre',
    successPartial: '{deleted} eliminadas, {skipped} no se pudieron eliminar',
    successAll: '{count, plural, one {# reunión eliminada} other {# reuniones eliminadas}}',
    error: 'No se pudieron eliminar las reuniones. No se ha cambiado nada.',
  },
  coachingBlocked: {
    title: 'Coaching no disponible',
    dismiss: 'Descartar',
    noTeamConfigAdmin:
      'El coaching en tiempo real aún no está activado para tu equipo. Actívalo para tu equipo en Configuración en la aplicación web.',
    noTeamConfigMember:
      'El coaching en tiempo real aún no está activado para tu equipo. Pide al administrador de tu organización que lo active en Configuración en la aplicación web.',
    noCalendarConnection:
      'Conecta tu calendario en la configuración de Calendario de la aplicación web para que un coach pueda unirse a tus reuniones.',
    otherReason:
      'El coaching en directo no está disponible para tu cuenta en este momento. Revisa la configuración de tu equipo en la aplicación web.',
  },
};
