import type { Translation } from '../translation';

export const historyPt: Translation['history'] = {
  title: 'Reuniões',
  totalCount: '{count, number} no total',
  subtitle: 'Suas reuniões recentes e futuras com coaching',
  noUpcoming: {
    title: 'Nenhuma reunião nas próximas 24 horas',
    subtext:
      'Agendamos bots para reuniões com até 24 horas de antecedência. À medida que seus eventos do calendário se aproximarem, eles aparecerão aqui automaticamente.',
    label: 'Sobre as próximas reuniões',
  },
  loadError: 'Não foi possível carregar as reuniões.',
  loading: 'Carregando reuniões…',
  emptyHeading: 'Nenhuma reunião ainda',
  emptySubtext: 'Suas próximas sessões aparecerão aqui quando um bot for agendado.',
  noMatches: 'Nenhuma reunião corresponde a estes filtros.',
  untitledMeeting: 'Reunião sem título',
  recordingAvailable: 'Gravação',
  filter: {
    all: 'Todas',
    statusTrigger: 'Status:',
    searchPlaceholder: 'Pesquisar',
    searchLabel: 'Pesquisar reuniões pelo título',
    dateTrigger: 'Data:',
    dateAll: 'Todo o período',
    date24h: 'Últimas 24 horas',
    date7d: 'Últimos 7 dias',
    date30d: 'Últimos 30 dias',
  },
  status: {
    not_admitted: 'Não admitido',
    failed: 'Falhou',
    recording: 'Ao vivo',
    joined: 'Entrando',
    waiting_room: 'Aguardando o anfitrião',
    scheduled: 'Agendada',
    missed: 'Não iniciada',
    ended: 'Concluída',
    cancelled: 'Cancelada',
    turnedOff: 'Desativada',
    turnedOffTooltip: 'Não gravada — as sessões ao vivo estão desativadas para sua equipe.',
  },
  grouping: {
    today: 'Hoje',
    tomorrow: 'Amanhã',
    yesterday: 'Ontem',
    pastSection: 'Anteriores',
  },
  columns: {
    meeting: 'Reunião',
    status: 'Status',
    date: 'Data',
    source: 'Origem',
    actions: 'Ações',
    clickToSort: 'Clique para ordenar',
    selectPage: 'Selecionar as reuniões desta página',
    selectRow: 'Selecionar {title}',
  },
  source: {
    zoom: 'Zoom',
    google_meet: 'Google Meet',
    teams: 'Teams',
  },
  actions: {
    openLive: 'Abrir ao vivo',
    viewSession: 'Ver',
    widget: 'Widget',
    widgetTooltip: 'Abrir no widget flutuante',
  },
  pagination: {
    showing: 'Mostrando {start, number} a {end, number} de {total, number} resultados',
    noResults: 'Nenhum resultado',
    perPage: '{size} / página',
    pageSize: 'Reuniões por página',
  },
  delete: {
    selected: '{count, number} selecionadas',
    clear: 'Limpar',
    action: 'Excluir',
    modalTitle: 'Excluir reuniões?',
    modalBody: '{count, plural, one {# reunião será removida} other {# reuniões serão removidas}} do seu histórico.',
    modalWarning:
      'A conversa de coaching, a avaliação e a revisão da sessão dessas reuniões serão excluídas permanentemente. Isso não pode ser desfeito.',
    cancel: 'Cancelar',
    confirm: 'Excluir permanentemente',
    successPartial: '{deleted} excluídas, {skipped} não puderam ser excluídas',
    successAll: '{count, plural, one {# reunião excluída} other {# reuniões excluídas}}',
    error: 'Não foi possível excluir as reuniões. Nada foi alterado.',
  },
  coachingBlocked: {
    title: 'Coaching indisponível',
    dismiss: 'Dispensar',
    noTeamConfigAdmin:
      'O coaching em tempo real ainda não está ativado para sua equipe. Ative-o para sua equipe em Configurações no aplicativo web.',
    noTeamConfigMember:
      'O coaching em tempo real ainda não está ativado para sua equipe. Peça ao administrador da sua organização para ativá-lo em Configurações no aplicativo web.',
    noCalendarConnection:
      'Conecte seu calendário nas configurações de Calendário do aplicativo web para que um coach possa participar das suas reuniões.',
    otherReason:
      'O coaching ao vivo não está disponível para sua conta no momento. Verifique as configurações da sua equipe no aplicativo web.',
  },
};
